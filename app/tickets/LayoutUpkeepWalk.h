#pragma once

#include "print/LayoutEditor.h"
#include "print/LayoutStore.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace mixyard {

class ErrorHandler;
class MessageService;

// The walk through the ticket layouts on the right click of "송장 인쇄": SONG30 edited, copied
// over SONG10, SONG20 and SONG31 as the operator answers, SONG31 edited and copied over SONG11
// and SONG21, each copy edited in turn. An edit opens the layout editor and the walk goes on
// when the editor is closed; the event loop runs meanwhile. A step that fails (a layout file
// missing) goes to the error handler, and the walk goes on with the next step.
class LayoutUpkeepWalk : public QObject {
    Q_OBJECT
public:
    // Opens the layout editor on a layout and returns it; throws when the layout cannot be opened.
    using OpenEditor = std::function<print::LayoutEditor*(const QString& layout)>;

    LayoutUpkeepWalk(print::LayoutStore layouts, MessageService& messages, ErrorHandler& errors, OpenEditor openEditor,
                     std::function<void(bool)> showMenuBar, QObject* parent = nullptr);

    // Runs the walk from its first step; it ends with `finished`.
    void start();
    // The editor open now; nothing between the edits.
    print::LayoutEditor* editor() const { return editor_; }

signals:
    void finished();

private:
    struct Step {
        enum class Kind { Edit, AskCopyThenEdit, AskCopy } kind;
        const char* from;
        const char* to;
        const char* text = nullptr;
    };
    static const std::vector<Step>& steps();

    // Runs the steps from next_ until one waits on an editor or the walk ends.
    void proceed();
    // True when an editor was opened and the walk waits on it.
    bool edit(const QString& layout);
    void end();

    print::LayoutStore layouts_;
    MessageService& messages_;
    ErrorHandler& errors_;
    OpenEditor openEditor_;
    std::function<void(bool)> showMenuBar_;
    std::size_t next_ = 0;
    // Set by a step whose answer was Yes or No: the copy's edit comes next.
    QString pendingEdit_;
    QPointer<print::LayoutEditor> editor_;
};

} // namespace mixyard
