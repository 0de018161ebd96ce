// A plain text field under the same Qt and input method as the program: each line that Enter
// ends is written to standard output, so that a test can see what the input method typed.

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("text field probe"));
    QObject::connect(&field, &QLineEdit::returnPressed, [&field] {
        std::printf("%s\n", field.text().toUtf8().constData());
        std::fflush(stdout);
        field.clear();
    });
    field.show();
    return app.exec();
}
