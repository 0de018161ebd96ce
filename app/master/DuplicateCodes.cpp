/*
 * Finds rows that hold the same code and settles the clash in one of two ways: blankIfTaken
 * empties the code of one given row, while resolve keeps asking about the first duplicate until
 * fewer than two undeleted rows are left. Both rely on rowsWithCode, which compares the stored
 * characters of the code field over the visible records. Records are read from the table, but
 * changes go through the work area.
 */
#include "DuplicateCodes.h"

#include "MasterTexts.h"
#include "program/MessageService.h"
#include "tables/Workspace.h"

namespace mixyard {

DuplicateCodes::DuplicateCodes(tables::WorkArea& area, const MasterFormTraits& traits, MessageService& messages)
    : area_(area), traits_(traits), messages_(messages)
{
}

std::vector<std::uint32_t> DuplicateCodes::rowsWithCode(const std::string& raw, bool skipDeleted)
{
    const int field = area_.schema().require(traits_.codeField.toStdString());
    std::vector<std::uint32_t> out;
    // The order of the visible records is kept, and it decides which row resolve offers first.
    for (const std::uint32_t recno : area_.visibleRecords()) {
        const dbf::Record r = area_.table().read(recno);
        if (skipDeleted && r.deleted())
            continue;
        // The raw field includes its padding, so "12" stored left-aligned and right-aligned are
        // two different codes.
        if (r.view().raw(field) == raw)
            out.push_back(recno);
    }
    return out;
}

bool DuplicateCodes::blankIfTaken(std::uint32_t recno)
{
    if (recno == 0)
        return false;
    const int field = area_.schema().require(traits_.codeField.toStdString());
    dbf::Record record = area_.table().read(recno);
    // Trailing blanks do not count; the leading blanks of a right-aligned code do.
    if (QString::fromStdString(record.text(field)).size() != traits_.codeWidth)
        return false;
    const std::string raw(record.view().raw(field));
    // A visible row also finds itself, so it takes a second match to make the code taken. Visible
    // rows marked as deleted count here.
    if (rowsWithCode(raw, false).size() < 2)
        return false;
    messages_.inform(traits_.caption, QString::fromUtf8(mastertexts::codeExists));
    // Read afresh after the message, so that the write does not put an older copy of the other
    // fields back.
    record = area_.table().read(recno);
    record.setBlank(field);
    area_.write(record);
    return true;
}

QString DuplicateCodes::question(const QString& code, int count, const QString& rowCode, const QString& mixName,
                                 const QString& admixture)
{
    const QChar cr(QLatin1Char('\r'));
    // The count is padded to two places: code 0012 with 3 rows begins "0012( 3".
    return code + QLatin1Char('(') + QString::number(count).rightJustified(2, QLatin1Char(' ')) +
           QString::fromUtf8(mastertexts::duplicateCount) + cr + cr + QString::fromUtf8(mastertexts::duplicateMustDelete) +
           cr + QString::fromUtf8(mastertexts::duplicateCode) + rowCode + cr +
           QString::fromUtf8(mastertexts::duplicateMixName) + mixName + cr +
           QString::fromUtf8(mastertexts::duplicateAdmixture) + admixture + cr +
           QString::fromUtf8(mastertexts::duplicateQuestion);
}

DuplicateCodes::Resolution DuplicateCodes::resolve(const QString& code)
{
    const int field = area_.schema().require(traits_.codeField.toStdString());
    // The code as the field holds it: all of its characters, padded to the width.
    dbf::Record probe = area_.table().blank();
    probe.setText(field, code.toStdString());
    const std::string raw(probe.view().raw(field));
    if (QString::fromStdString(probe.text(field)).isEmpty())
        return {};

    Resolution done;
    for (;;) {
        // Collected anew on each turn. With three rows and Yes each time, the turns see 3, 2 and 1
        // rows, giving two questions and two deletions; another answer leaves the list as it was.
        const std::vector<std::uint32_t> rows = rowsWithCode(raw, true);
        if (rows.size() < 2)
            break;
        const dbf::Record first = area_.table().read(rows.front());
        area_.goTo(rows.front());
        const QString text = question(QString::fromStdString(probe.text(field)), static_cast<int>(rows.size()),
                                      QString::fromStdString(first.text(field)),
                                      QString::fromStdString(first.text("TYPE")),
                                      QString::fromStdString(first.text("HONHWA")));
        ++done.questions;
        if (messages_.askYesNo(QString::fromUtf8(mastertexts::duplicateTitle), text, MessageService::Icon::Question,
                               MessageService::Button::Yes) == MessageService::Button::Yes) {
            area_.setDeleted(rows.front(), true);
            ++done.deleted;
        }
    }
    return done;
}

} // namespace mixyard
