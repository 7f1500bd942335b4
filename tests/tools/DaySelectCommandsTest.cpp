#include "ToolRun.h"

#include <gtest/gtest.h>

namespace {
TEST(DaySelectCommands, Purpose)
{
    const ToolRun run = Tool({"purpose", "Оплата по счету № 123 от 01.02.2026 за товар", "НДС не облагается",
                              "счет 1 от 01.02.2026, акт \"2\" от 03.03.2026"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(),
              "{\"number\": \"123\", \"number2\": \"\", \"date\": \"2026-02-01\", \"date2\": null}\n"
              "{\"number\": \"\", \"number2\": \"\", \"date\": null, \"date2\": null}\n"
              "{\"number\": \"1\", \"number2\": \"2\", \"date\": \"2026-02-01\", \"date2\": \"2026-03-03\"}\n");
    EXPECT_EQ(run.err, QString());

    const ToolRun bare = Tool({"purpose"});
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.out, QString());
    EXPECT_FALSE(bare.err.isEmpty());
}

TEST(DaySelectCommands, Accounts)
{
    const ToolRun run = Tool({"accounts", "405,406-407,^40817,40A", "40702810900000001234", "40817810000000000001",
                              "40817\"", "30101810400000000225"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "{\"account\": \"40702810900000001234\", \"result\": 0}\n"
                                     "{\"account\": \"40817810000000000001\", \"result\": -1}\n"
                                     "{\"account\": \"40817\\\"\", \"result\": -1}\n"
                                     "{\"account\": \"30101810400000000225\", \"result\": 23}\n");

    EXPECT_EQ(Tool({"accounts", "408"}).code, 2);
    EXPECT_EQ(Tool({"accounts"}).code, 2);
}
} // namespace
