#pragma once

#include <QFrame>

#include <functional>

class QLineEdit;

namespace dbf {
class Record;
}

namespace mixyard {

// The return-trip issue box hoycar ("회차발행"), a frame without title bar over the shipping
// screen: read-only copies of the chosen ticket, the target order number, the time and the
// confirmation digit. Enter in the digit entry issues; the box closes once the issue has been
// made and stays (its target entry focused) when the target does not take the load.
class ReturnIssueBox : public QFrame {
    Q_OBJECT
public:
    struct Work {
        std::function<void(const QString&)> status;
        std::function<bool(int target, const QString& time, int digit)> issue;
    };
    ReturnIssueBox(QWidget* parent, const dbf::Record& ticket, Work work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void issue();

    Work work_;
    QLineEdit* target_;
    QLineEdit* time_;
    QLineEdit* digit_;
    bool keepStatus_ = false;
};

} // namespace mixyard
