/*
 * Steps through a fixed table of layout edits and copies as a loop that can stop and resume.
 * start() rewinds the position and enters proceed(), which asks, copies and goes on until an
 * editor opens; it then returns, and that editor's finished signal calls it again. Between those
 * calls next_ and pendingEdit_ hold the whole position. When the table runs out, end() turns the
 * menu bar off and emits finished.
 */
#include "LayoutUpkeepWalk.h"

#include "program/ErrorHandler.h"
#include "FreeIssueTexts.h"
#include "program/MessageService.h"

#include <utility>

namespace mixyard {

namespace t = texts::layoutUpkeep;
using Button = MessageService::Button;

LayoutUpkeepWalk::LayoutUpkeepWalk(print::LayoutStore layouts, MessageService& messages, ErrorHandler& errors,
                                   OpenEditor openEditor, std::function<void(bool)> showMenuBar, QObject* parent)
    : QObject(parent), layouts_(std::move(layouts)), messages_(messages), errors_(errors),
      openEditor_(std::move(openEditor)), showMenuBar_(std::move(showMenuBar))
{
}

const std::vector<LayoutUpkeepWalk::Step>& LayoutUpkeepWalk::steps()
{
    using K = Step::Kind;
    static const std::vector<Step> walk = {
        {K::Edit, "SONG30", "SONG30"},
        {K::AskCopyThenEdit, "SONG30", "SONG10", t::plant1},
        {K::AskCopyThenEdit, "SONG30", "SONG20", t::plant2},
        {K::AskCopy, "SONG30", "SONG31", t::ownToOther},
        {K::Edit, "SONG31", "SONG31"},
        {K::AskCopyThenEdit, "SONG31", "SONG11", t::plant1},
        {K::AskCopyThenEdit, "SONG31", "SONG21", t::plant2},
    };
    return walk;
}

void LayoutUpkeepWalk::start()
{
    next_ = 0;
    pendingEdit_.clear();
    if (showMenuBar_)
        showMenuBar_(true);
    proceed();
}

void LayoutUpkeepWalk::proceed()
{
    while (true) {
        // A pending edit goes before the next table step, so a copied layout is edited before the
        // next question. The name is taken out first: when the editor fails to open, the loop
        // moves on instead of trying it again for ever.
        if (!pendingEdit_.isEmpty()) {
            const QString layout = std::exchange(pendingEdit_, QString());
            if (edit(layout))
                return;
        }
        if (next_ >= steps().size())
            return end();
        const Step& step = steps()[next_++];
        const QString from = QString::fromLatin1(step.from);
        const QString to = QString::fromLatin1(step.to);
        if (step.kind == Step::Kind::Edit) {
            pendingEdit_ = to;
            continue;
        }
        const QString title = QString::fromUtf8(t::copyTitle).arg(from.right(2), to.right(2));
        const QString text = QString::fromUtf8(step.text);
        const Button answer = step.kind == Step::Kind::AskCopy
                                  ? messages_.askYesNo(title, text, MessageService::Icon::Critical, Button::Yes)
                                  : messages_.askYesNoCancel(title, text, MessageService::Icon::Critical, Button::Yes);
        if (answer == Button::Yes)
            errors_.runStep(QStringLiteral("COPY ") + from + QStringLiteral(" ") + to,
                            [&] { layouts_.copy(from, to); });
        // No skips only the copy: the target is still edited as it stands. Cancel skips both.
        // AskCopy offers no Cancel because no edit hangs on its answer; SONG31 has an edit step of
        // its own.
        if (step.kind == Step::Kind::AskCopyThenEdit && answer != Button::Cancel)
            pendingEdit_ = to;
    }
}

bool LayoutUpkeepWalk::edit(const QString& layout)
{
    print::LayoutEditor* editor = nullptr;
    errors_.runStep(QStringLiteral("MODIFY REPORT ") + layout, [&] { editor = openEditor_(layout); });
    // Still null when opening failed inside runStep: no finished signal would come, so the caller
    // must not wait.
    if (!editor)
        return false;
    editor_ = editor;
    // Once the editor's closing is over: the next step may open the next editor.
    connect(
        editor, &print::LayoutEditor::finished, this, [this] { proceed(); }, Qt::QueuedConnection);
    return true;
}

void LayoutUpkeepWalk::end()
{
    if (showMenuBar_)
        showMenuBar_(false);
    emit finished();
}

} // namespace mixyard
