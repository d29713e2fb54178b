/*
 * Checks how PlanUnits turns --port, --set and a parameter file into the units to run, each with
 * its own values. Both tests are tables that go through Plan, which flattens a plan or its error
 * into one string, so a whole result is compared at once. The first table holds plans that
 * succeed, the second the requests that must be refused.
 */
#include "app/run_plan.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

// The plan as "COM1: a=1 b=2 | COM2: ..." ("COM0" for the stored port), or
// "error: ...".
std::string Plan(std::vector<std::string> ports, std::vector<std::string> sets,
                 std::optional<QByteArray> file = std::nullopt) {
    std::string error;
    // The name "units.csv" serves the messages; the content comes from file, so no such file need
    // exist, and a report is passed under the same name.
    const auto units = PlanUnits(ports, sets, file, "units.csv", &error);
    if (!units) return "error: " + error;
    std::string text;
    for (const PlannedUnit& unit : *units) {
        if (!text.empty()) text += " | ";
        text += "COM" + std::to_string(unit.port) + ":";
        // Prints the values in the order the plan holds them, so the expected strings pin that
        // order too.
        for (const auto& [name, value] : unit.params) text += " " + name + "=" + value;
    }
    return text;
}

const QByteArray kUnits = "port,tag,hi\nCOM1,PT-1,500\nCOM2,PT-2,600\n";
// The notes carry no port, so their values go to each unit asked for, unlike a table's rows.
const QByteArray kReport =
    R"({"notes":[{"name":"unit","value":"bar"},{"name":"hi","value":"2.5"}],"steps":[]})";

TEST(RunPlanTest, UnitsAndTheirParamsComeFromPortsSetsAndTheParamsFile) {
    struct Case {
        const char* name;
        std::vector<std::string> ports;
        std::vector<std::string> sets;
        std::optional<QByteArray> file;
        std::string plan;
    };
    // A table's row overrides --set, but --set overrides a report. With {"hi=1", "lo=0"} and the
    // table, COM1 gets hi=500, lo=0 and then tag; with {"hi=3"} and the report, unit=bar stays and
    // 2.5 becomes 3. A replaced value keeps the place where its name first stood.
    const Case cases[] = {
        {"the stored port", {}, {"a=1"}, std::nullopt, "COM0: a=1"},
        {"ports, each with the sets",
         {"COM2", "com3"},
         {"a=1", "b=x=y"},
         std::nullopt,
         "COM2: a=1 b=x=y | COM3: a=1 b=x=y"},
        {"a later set stands", {"1"}, {"a=1", "a=2"}, std::nullopt, "COM1: a=2"},
        {"the table's units without --port",
         {},
         {"hi=1", "lo=0"},
         kUnits,
         "COM1: hi=500 lo=0 tag=PT-1 | COM2: hi=600 lo=0 tag=PT-2"},
        {"the table's units, in --port's order",
         {"COM2", "COM1"},
         {},
         kUnits,
         "COM2: tag=PT-2 hi=600 | COM1: tag=PT-1 hi=500"},
        {"a report's noted values for every unit, under --set",
         {"COM2", "COM3"},
         {"hi=3"},
         kReport,
         "COM2: unit=bar hi=3 | COM3: unit=bar hi=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Plan(c.ports, c.sets, c.file), c.plan);
    }
}

// A refusal covers the whole plan: one bad port or row gives an error and no units, even when
// others would be fine.
TEST(RunPlanTest, WhatWouldRunAUnitWithTheWrongValuesOrNoneIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> ports;
        std::vector<std::string> sets;
        std::optional<QByteArray> file;
        std::string error;
    };
    // Ports are compared by number, not by spelling, so "COM1" and "1" are the same port twice.
    // With --port given, table and ports must match both ways: a row without its port is refused,
    // and so is a port without its row.
    const Case cases[] = {
        {"a port past COM8",
         {"COM9"},
         {},
         std::nullopt,
         "error: --port takes COM1 to COM8, not COM9"},
        {"a port twice", {"COM1", "1"}, {}, std::nullopt, "error: --port COM1 is given twice"},
        {"a set without its name",
         {},
         {"=1"},
         std::nullopt,
         "error: --set takes NAME=VALUE, not =1"},
        {"more rows than ports",
         {"COM1"},
         {},
         kUnits,
         "error: units.csv line 3 names COM2, which no --port gives"},
        {"a port without its row",
         {"COM1", "COM2", "COM3"},
         {},
         kUnits,
         "error: COM3 has no row in units.csv"},
        {"a table's port past COM8",
         {},
         {},
         QByteArray("port\nCOM12\n"),
         "error: units.csv line 2: COM12 is past COM8"},
        {"a table without units",
         {},
         {},
         QByteArray("port,tag\n"),
         "error: units.csv names no unit"},
        {"a broken table",
         {},
         {},
         QByteArray("port,tag\nCOM1\n"),
         "error: units.csv: line 2 has 1 fields where the header names 2"},
        {"JSON that is no report",
         {},
         {},
         QByteArray("{\"a\":1}"),
         "error: units.csv is neither a table of units (CSV) nor a run report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "error: " prefix comes from Plan when there is no plan, so a match also proves that
        // no units were returned.
        EXPECT_EQ(Plan(c.ports, c.sets, c.file), c.error);
    }
}

}  // namespace
}  // namespace vantiro
