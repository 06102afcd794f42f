/*
 * Checks which object importServices() hands out and how DefaultEngineServices keeps its field
 * table. The first test puts its own implementation in place of the defaults, calls through the
 * global accessor and then restores the defaults.
 */
#include "import/engineservices.h"

#include "import/textfieldtable.h"
#include "plaintextsetup.h"

#include <gtest/gtest.h>

namespace {

// Its numbers 4, 1 and 3 all differ from the defaults 3, 0 and 2, so a call that still reached the
// defaults would show.
class FixedServices : public ImportEngineServices {
public:
    TextFieldTable &getTextFieldTable() override { return table; }
    void registerSearchReportViewer() override { ++registered; }
    int16_t hyphens() const override { return 4; }
    uint8_t suppressFields() const override { return 1; }
    int16_t binaryFiles() const override { return 3; }

    TextFieldTable table;
    int registered = 0;
};

TEST(EngineServicesTest, DefaultsAndTheInstalledServices)
{
    ImportEngineServices &defaults = importServices();
    EXPECT_EQ(&defaults, &defaultImportServices());
    EXPECT_EQ(defaults.hyphens(), 3);
    EXPECT_EQ(defaults.suppressFields(), 0);
    EXPECT_EQ(defaults.binaryFiles(), 2);

    FixedServices engine;
    setImportServices(&engine);
    EXPECT_EQ(importServices().binaryFiles(), 3);
    importServices().registerSearchReportViewer();
    EXPECT_EQ(engine.registered, 1);
    EXPECT_EQ(&importServices().getTextFieldTable(), &engine.table);
    // Null brings the defaults back. This has to happen before engine, a local, goes out of scope.
    setImportServices(nullptr);
    EXPECT_EQ(&importServices(), &defaultImportServices());
}

TEST(EngineServicesTest, FieldTableIsLoadedOnceFromItsFile)
{
    DefaultEngineServices services;
    services.setFieldTableFile(testData("FIELDS.DAT").c_str());
    TextFieldTable &table = services.getTextFieldTable();
    EXPECT_EQ(table.count(), 6);
    EXPECT_EQ(&services.getTextFieldTable(), &table);
    // A new file name replaces the six loaded definitions. A file that cannot be read leaves an
    // empty table.
    services.setFieldTableFile("/nonexistent/FIELDS.DAT");
    EXPECT_EQ(services.getTextFieldTable().count(), 0);
    DefaultEngineServices none;   // no folders set: an empty table
    EXPECT_EQ(none.getTextFieldTable().count(), 0);
}

} // namespace
