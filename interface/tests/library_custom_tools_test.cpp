// Custom writer tools through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryCustomToolsTest : public LibraryFixture {};

TEST_F(LibraryCustomToolsTest, AToolIsInstalledRunAndDeletedWithItsOutputs) {
    const std::string book = library->libraryCreateProject("First").id;
    EXPECT_TRUE(library->customTools().empty());
    // The spaces around the name are trimmed on installation.
    const WriterTool tool = library->customToolInstall(std::nullopt, std::nullopt, R"({"name":" Count ","kind":"computed"})");
    EXPECT_EQ(tool.name, "Count");
    EXPECT_EQ(library->customTools(), std::vector<WriterTool>{tool});
    // An installed tool without output gives an empty value, whereas a deleted tool raises an
    // error further down.
    EXPECT_EQ(library->customToolOutputSaved(book, tool.id, tool.version), std::nullopt);
    library->customToolOutputSave(book, tool.id, tool.version, "{\"rows\":[]}");
    EXPECT_EQ(library->customToolOutputSaved(book, tool.id, tool.version), "{\"rows\":[]}");
    EXPECT_EQ(library->customToolTextContext(book, tool.id, tool.version), "NOVEL: First");
    // The first 12 characters are exactly the opening brace, the quoted key and its colon, so the
    // chapter data itself is left unchecked.
    EXPECT_EQ(library->customToolSnapshot(book, "chapters").substr(0, 12), "{\"chapters\":");

    library->customToolDelete(tool.id, tool.version);
    try {
        // The id and version come from the copy returned at installation, which outlives the
        // stored tool.
        library->customToolOutputSaved(book, tool.id, tool.version);
        ADD_FAILURE() << "a deleted tool still had its output";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "The tool changed. Reopen it and try again.");
    }
}

TEST(CustomToolRuntimeBinding, TheScriptDefinesTheToolsObject) {
    const std::string script = bindings::customToolRuntime();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the script begins with a comment.
    EXPECT_EQ(script.rfind("// ", 0), 0u);
    EXPECT_NE(script.find("var QuenbarTools"), std::string::npos);
}

}  // namespace
}  // namespace quenbar
