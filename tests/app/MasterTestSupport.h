#pragma once

// A working folder opened as the shipping screen opens the day, with the program-wide state in
// run mode "CHUL", for the pick-and-maintain forms.

#include "program/ErrorHandler.h"
#include "program/MessageService.h"
#include "program/ProgramState.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "day/PickHandOff.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mastertest {

using Button = mixyard::MessageService::Button;
using Values = std::vector<std::pair<std::string, std::string>>;

class MasterTables : public ::testing::Test {
protected:
    explicit MasterTables(bool demo = true)
    {
        testApplication();
        tables::installWorkingFolder(dir.path(), {.demo = demo});
        for (const auto& step : tables::dayOpeningSteps(ws, dir.path(), std::chrono::year{2024} / 3 / 15, files))
            step.run();
        state.openShippingScreen();
        state.settings.ch_tepo = QStringLiteral("CHUL");
    }

    tables::WorkArea& area(int number) { return ws.area(number); }

    // Appends a record with the given texts (numbers for numeric fields); returns its number.
    std::uint32_t add(int number, const Values& values)
    {
        tables::WorkArea& a = ws.area(number);
        dbf::Record r = a.table().blank();
        for (const auto& [field, value] : values) {
            const int i = r.schema().require(field);
            if (r.schema().field(i).type == dbf::FieldType::Numeric)
                r.setNumber(i, std::stod(value));
            else
                r.setText(i, value);
        }
        return a.append(r);
    }

    // A field of a record as stored, trailing blanks removed.
    std::string field(int number, std::uint32_t recno, const std::string& name)
    {
        return ws.area(number).table().read(recno).text(name);
    }

    bool deleted(int number, std::uint32_t recno) { return ws.area(number).table().read(recno).deleted(); }

    // The texts of the error boxes shown so far.
    std::vector<QString> errorBoxes() const
    {
        std::vector<QString> out;
        for (const auto& box : messages.shown()) {
            if (box.title == QStringLiteral("에러 발생"))
                out.push_back(box.text);
        }
        return out;
    }

    TempDir dir;
    tables::Workspace ws{dir.path()};
    tables::DayFiles files;
    mixyard::ProgramState state;
    mixyard::ScriptedMessages messages{Button::No};
    int ended = 0;
    mixyard::ErrorHandler errors{messages, [this](int) { ++ended; }};
};

// A calling screen: its boxes by name, and the records a pick told it about.
class TestCaller : public QWidget, public mixyard::PickReceiver {
public:
    void setBoxText(const QString& objectName, const QString& text) override { boxes[objectName] = text; }
    void recordPicked(int area, std::uint32_t recno) override { picked.emplace_back(area, recno); }

    std::map<QString, QString> boxes;
    std::vector<std::pair<int, std::uint32_t>> picked;
};

} // namespace mastertest
