#include "PdfTextLayer.h"

namespace mixyard::print {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Makes the four-digit code at `at` (after '<') a space when it is a control code.
void mendCode(QByteArray& pdf, qsizetype at)
{
    if (at + 5 > pdf.size() || pdf.at(at + 4) != '>')
        return;
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(pdf.at(at + i));
        if (d < 0)
            return;
        code = code * 16 + d;
    }
    if (code >= 0x01 && code <= 0x1F) {
        pdf[at] = '0';
        pdf[at + 1] = '0';
        pdf[at + 2] = '2';
        pdf[at + 3] = '0';
    }
}

// One line of a bfrange block: "<first> <last> <code>" or "<first> <last> [<code> <code> ...]".
// Only the codes (the third entry on) are text; the first two are glyphs.
void mendRangeLine(QByteArray& pdf, qsizetype begin, qsizetype end)
{
    int entry = 0;
    for (qsizetype i = begin; i < end; ++i) {
        if (pdf.at(i) != '<')
            continue;
        if (entry++ >= 2)
            mendCode(pdf, i + 1);
    }
}

} // namespace

void mendBlanks(QByteArray& pdf)
{
    static const QByteArray open = "beginbfrange";
    static const QByteArray close = "endbfrange";
    qsizetype from = 0;
    while ((from = pdf.indexOf(open, from)) >= 0) {
        const qsizetype end = pdf.indexOf(close, from);
        if (end < 0)
            return;
        qsizetype line = pdf.indexOf('\n', from);
        while (line >= 0 && line < end) {
            qsizetype next = pdf.indexOf('\n', line + 1);
            if (next < 0 || next > end)
                next = end;
            mendRangeLine(pdf, line + 1, next);
            line = next == end ? -1 : next;
        }
        from = end + close.size();
    }
}

} // namespace mixyard::print
