/*
 * Exports approved findings and extra replacements into a copy of a Word file, then checks the
 * result from outside the C++ code. The fixture takes in a book and builds a client.docx, and
 * findings are inserted straight into the database under that book. export_reviewed combines them
 * and returns a summary and warnings, and it writes a copy when given a target path. Python
 * scripts compare the two archives entry by entry, and the office suite converts both files so
 * that comments and changes can be counted by another reader. Later tests cover an export with no
 * findings, the refusals and the reviewed file name.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "editorial/word.h"
#include "store/connection.h"
#include "support/editorial_library.h"
#include "support/failure.h"

namespace quenbar::editorial::word {
namespace {

namespace fs = std::filesystem;

struct WordTest : ::testing::Test {
    // Declared first because members are built in this order, and the initializers of book and
    // source both use lib.
    testing::EditorialLibrary lib;
    std::string book = lib.take_in("Client", testing::paragraphs_chapters({{"One", {"x"}}}));
    std::string source = lib.dir.file("client.docx");
    // Number of findings inserted so far. It supplies the id and key (f1, f2 and so on) and
    // doubles as both timestamps, so a later finding carries a later time.
    int findings = 0;

    void SetUp() override {
        // Debian's own interpreter, which has python3-docx.
        testing::run("/usr/bin/python3 " QUENBAR_DATA_DIR "/../core/tests/support/word_fixture.py " + source);
        // A fatal failure here makes GoogleTest skip the test body, so a fixture script that
        // produced no file is reported at its cause and not as an export error.
        ASSERT_TRUE(fs::exists(source));
    }
    // Inserts a finding that is already approved, at revision 1, the revision the successful
    // exports ask for. An empty quote stores an empty evidence list, and a null edit stores SQL
    // NULL. The quote is pasted into the JSON as it is, so it must not contain double quotes or
    // backslashes.
    void approve(const std::string& title, const std::string& quote, const char* edit = nullptr) {
        const std::string evidence =
            quote.empty() ? "[]" : R"([{"chapterId":"c","chapterTitle":"One","occurrence":null,"quote":")" + quote + R"("}])";
        auto lock = lib.library->lock();
        ++findings;
        store::execute(lock.connection(),
                       "INSERT INTO editorial_finding(id,project_id,key,revision,last_seen_revision,title,description,"
                       "category,severity,evidence,query,proposed_edit,status,approved,created_at,updated_at) VALUES(?1,?2,"
                       "?1,1,1,?3,'d','style','minor',?4,'Please check.',?5,'query',1,?6,?6)",
                       {"f" + std::to_string(findings), book, title, evidence,
                        edit ? std::optional<std::string>(edit) : std::nullopt, int64_t{findings}});
    }
    // Six findings with different outcomes: Once, Across runs and Tab are placed as comments,
    // while Twice, Deleted and Bare end up as warnings. Once and Tab also propose an edit, whose
    // before text lies inside their quote.
    void approve_all() {
        approve("Once", "counted the ships", R"({"after":"tallied","before":"counted","evidenceIndex":0})");
        approve("Twice", "circled");
        approve("Across runs", "two runs of");
        approve("Deleted", "secret phrase");
        approve("Tab", "Before the tab", R"({"after":"Ahead","before":"Before","evidenceIndex":0})");
        approve("Bare", "");
    }
    // Each call overwrites check.py. Standard error is merged into the returned text, so a Python
    // traceback shows up in the failed comparison.
    std::string python(const std::string& code, const std::string& args) {
        const std::string script = lib.dir.file("check.py");
        testing::write_file(script, code);
        return testing::run("python3 " + script + " " + args + " 2>&1");
    }
    // Annotations and tracked changes as the office suite reads them.
    std::pair<int, int> office_counts(const std::string& path) {
        // The prefix keeps the conversion away from the file under test and gives client.docx and
        // client-reviewed.docx separate .fodt names.
        const std::string copy = lib.dir.file("office-" + fs::path(path).filename().string());
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        // soffice writes its output into the current directory, hence the cd. The private profile
        // keeps this run apart from an office instance already open under the user's own profile.
        testing::run("cd '" + lib.dir.path().string() + "' && soffice -env:UserInstallation=file://" +
                     lib.dir.file("profile") + " --headless --convert-to fodt '" + copy + "' >/dev/null 2>&1");
        const std::string fodt = testing::read_file(fs::path(copy).replace_extension(".fodt").string());
        auto count = [&](const std::string& needle) {
            int n = 0;
            for (auto at = fodt.find(needle); at != std::string::npos; at = fodt.find(needle, at + 1)) ++n;
            return n;
        };
        // The space that ends each needle matters: without it, office:annotation would also match
        // office:annotation-end and count a comment on a range twice.
        return {count("<office:annotation "), count("<text:changed-region ")};
    }
};

TEST_F(WordTest, PlacesCommentsAndTrackedChangesInACopy) {
    approve_all();
    // Six replacements reach the export: two from the findings and these four, among them a repeat
    // of counted, an empty search text and a pair that changes nothing. Two are tracked, one is
    // warned about, and the other three show up in neither the summary nor the warnings.
    const std::vector<TrackedReplacement> extra{{"colour", "color"}, {"counted", "tallied"}, {"", "x"}, {"Gulls", "Gulls"}};
    // With nullopt as the target, the call still returns the full summary and warnings. The run
    // with a real target further down must give the same summary line.
    const WordExport dry = export_reviewed(*lib.library, book, source, std::nullopt, extra, 1);
    EXPECT_EQ(dry.summaryLine, "Comments placed: 3 · Tracked edits: 2");
    EXPECT_EQ(dry.warnings, (std::vector<std::string>{
                                "Twice: the passage occurs more than once; included in the separate report only.",
                                "Deleted: the passage could not be located; included in the separate report only.",
                                "Bare: no source passage.",
                                "A replacement overlaps a complex Word run; apply it in Word."}));
    EXPECT_EQ(dry.nothingPlaced, std::nullopt);
    EXPECT_EQ(fs::directory_iterator(lib.dir.path()) == fs::directory_iterator(), false);

    const std::string target = lib.dir.file(word_file_name("client.DOCX"));
    EXPECT_EQ(fs::path(target).filename(), "client-reviewed.docx");
    const WordExport done = export_reviewed(*lib.library, book, source, target, extra, 1);
    EXPECT_EQ(done.summaryLine, dry.summaryLine);
    EXPECT_FALSE(fs::exists(target + ".partial"));

    // The script prints a line for an unlisted entry only when its metadata or compressed bytes
    // differ, so silence means it was copied unchanged. Compressed data starts after the 30-byte
    // local header, the name and the extra field. The four rewritten parts print their date and
    // compression type instead, where 8 is deflate.
    const std::string report = python(
        "import sys, zipfile, re\n"
        "a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])\n"
        "raw = lambda z, path, i: open(path, 'rb').read()[i.header_offset:i.header_offset + 30 + len(i.filename) + i.compress_size + 200]\n"
        "changed = ['word/document.xml', 'word/_rels/document.xml.rels', '[Content_Types].xml', 'word/Comments.xml']\n"
        "print([i.filename for i in a.infolist()] == [i.filename for i in b.infolist()])\n"
        "for x in a.infolist():\n"
        "    y = b.getinfo(x.filename)\n"
        "    if x.filename in changed:\n"
        "        print(x.filename, y.date_time, y.compress_type)\n"
        "    elif (x.CRC, x.compress_size, x.compress_type, x.date_time) != (y.CRC, y.compress_size, y.compress_type, y.date_time):\n"
        "        print('differs', x.filename)\n"
        "    elif open(sys.argv[1], 'rb').read()[x.header_offset + 30 + len(x.filename) + len(x.extra):][:x.compress_size] !=\\\n"
        "         open(sys.argv[2], 'rb').read()[y.header_offset + 30 + len(y.filename) + len(y.extra):][:y.compress_size]:\n"
        "        print('bytes differ', x.filename)\n"
        "comments = b.read('word/Comments.xml').decode()\n"
        "print(re.findall(r'w:id=\"(\\d+)\" w:author=\"(\\w+)\"', comments))\n"
        "types = b.read('[Content_Types].xml').decode().lower()\n"
        "print(types.count('partname=\"/word/comments.xml\"'))\n",
        source + " " + target);
    // The rewritten parts carry 1980-01-01, the earliest date a zip entry can hold, so their dates
    // don't depend on when the test runs. Comments 7 and 12 were in the source; new ids go on from
    // the highest, giving 13, 14 and 15. The last line shows that the comments part is declared
    // once in the content types.
    EXPECT_EQ(report,
              "True\n"
              "[Content_Types].xml (1980, 1, 1, 0, 0, 0) 8\n"
              "word/document.xml (1980, 1, 1, 0, 0, 0) 8\n"
              "word/_rels/document.xml.rels (1980, 1, 1, 0, 0, 0) 8\n"
              "word/Comments.xml (1980, 1, 1, 0, 0, 0) 8\n"
              "[('7', 'Client'), ('12', 'Client'), ('13', 'Editor'), ('14', 'Editor'), ('15', 'Editor')]\n"
              "1\n");
    // Two comments from the client plus the three placed here.
    EXPECT_EQ(read_comments(target).comments, 5u);
    // A tracked replacement is a deletion plus an insertion, so two edits add four changes.
    EXPECT_EQ(read_comments(target).changes, read_comments(source).changes + 4);
    // The source has comments of its own, so the office suite's counts are compared as
    // differences, not totals.
    const auto before = office_counts(source), after = office_counts(target);
    EXPECT_EQ(after.first - before.first, 3);
    EXPECT_EQ(after.second - before.second, 4);
}

TEST_F(WordTest, NothingApprovedStillRewritesTheDocumentPart) {
    const std::string target = lib.dir.file("copy.docx");
    const WordExport result = export_reviewed(*lib.library, book, source, target, {}, 1);
    // The message reports the empty result, but the copy is written all the same. The check below
    // compares the unpacked document part, so it says nothing about how that part was compressed.
    EXPECT_EQ(result.nothingPlaced, "No approved queries could be anchored to this document.");
    EXPECT_EQ(python("import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('word/document.xml') == "
                     "zipfile.ZipFile(sys.argv[2]).read('word/document.xml'))\n",
                     source + " " + target),
              "True\n");
}

TEST_F(WordTest, RefusalsWriteNothing) {
    approve_all();
    const std::string target = lib.dir.file("out.docx");
    // Runs an export that should fail and returns its message. It also checks that no .partial
    // file is left beside the requested target, so that rule is tested on each refusal below.
    auto refusal = [&](const std::string& from, const std::string& to, uint32_t revision = 1) {
        const std::string message =
            testing::failure([&] { export_reviewed(*lib.library, book, from, to, {}, revision); });
        EXPECT_FALSE(fs::exists(to + ".partial")) << message;
        return message;
    };
    EXPECT_EQ(refusal(source, target, 2),
              "The review has moved to another revision. Choose its matching Word file before exporting.");
    // The link has a different name but leads to the source file, so comparing the two paths as
    // text would not catch it.
    fs::create_symlink(source, lib.dir.file("link.docx"));
    EXPECT_EQ(refusal(source, lib.dir.file("link.docx")),
              "Save the annotated copy under a new name, so the original file stays as it is.");

    // Builds a damaged variant of the source. The bomb adds 1024 blocks of 1 MiB of spaces, which
    // deflate to very little, and then patches the unpacked size in the local header (offset 22)
    // and the central directory (offset 24) back to that of the real document. The declared size
    // therefore looks ordinary, and the true length appears only while unpacking.
    const std::string variants = lib.dir.file("variants.py");
    testing::write_file(variants,
                        "import sys, zipfile, zlib, struct\n"
                        "src, kind, out = sys.argv[1:4]\n"
                        "z = zipfile.ZipFile(src)\n"
                        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as d:\n"
                        "    for i in z.infolist():\n"
                        "        data = z.read(i.filename)\n"
                        "        if kind == 'doctype' and i.filename == 'word/document.xml':\n"
                        "            data = data.replace(b'?>', b'?><!DOCTYPE w:document [<!ENTITY a \"b\">]>', 1)\n"
                        "        if kind == 'external' and i.filename == 'word/_rels/document.xml.rels':\n"
                        "            data = data.replace(b'Target=\"Comments.xml\"', b'Target=\"Comments.xml\" TargetMode=\"EXTERNAL\"')\n"
                        "        if kind == 'bomb' and i.filename == 'word/document.xml':\n"
                        "            bomb = zipfile.ZipInfo(i.filename, i.date_time)\n"
                        "            bomb.compress_type = zipfile.ZIP_DEFLATED\n"
                        "            with d.open(bomb, 'w') as f:\n"
                        "                f.write(data)\n"
                        "                for _ in range(1024): f.write(b' ' * (1 << 20))\n"
                        "            continue\n"
                        "        d.writestr(i, data)\n"
                        "if kind == 'bomb':\n"
                        "    # The part still claims the size of the real document.\n"
                        "    small = len(z.read('word/document.xml'))\n"
                        "    raw = bytearray(open(out, 'rb').read())\n"
                        "    info = zipfile.ZipFile(out).getinfo('word/document.xml')\n"
                        "    struct.pack_into('<I', raw, info.header_offset + 22, small)\n"
                        "    name = b'word/document.xml'\n"
                        "    at = raw.find(b'PK\\x01\\x02')\n"
                        "    while at >= 0:\n"
                        "        n = struct.unpack_from('<H', raw, at + 28)[0]\n"
                        "        if raw[at + 46:at + 46 + n] == name: struct.pack_into('<I', raw, at + 24, small)\n"
                        "        at = raw.find(b'PK\\x01\\x02', at + 1)\n"
                        "    open(out, 'wb').write(raw)\n");
    struct Case {
        // Serves as the script's argument, the variant's file name and the label of a failed
        // check.
        std::string kind;
        std::string message;
    };
    const std::vector<Case> cases{
        {"doctype", "This Word document is too large or uses unsupported XML."},
        {"external", "This document uses an unsupported comments location."},
        {"bomb", "This Word document is too large or uses unsupported XML."},
    };
    for (const auto& c : cases) {
        const std::string path = lib.dir.file(c.kind + ".docx");
        testing::run("python3 " + variants + " " + source + " " + c.kind + " " + path);
        EXPECT_EQ(refusal(path, target), c.message) << c.kind;
    }
    const std::string big = lib.dir.file("big.docx");
    fs::copy_file(source, big);
    // 60 MB is counted as 60 * 1024 * 1024 = 62,914,560 bytes, so this file is one byte over the
    // limit.
    fs::resize_file(big, 62'914'561);
    EXPECT_EQ(refusal(big, target), "Choose a Word file smaller than 60 MB.");
    // The refusals that aimed at this path must not have created it, not even as an empty file.
    EXPECT_FALSE(fs::exists(target));
}

TEST(WordFileNameTest, Endings) {
    // The ending is matched without regard to case and needs its dot: .docx alone leaves an empty
    // stem, while docx counts as a name and is kept whole.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Novel.docx", "Novel-reviewed.docx"}, {"Novel.DOCX", "Novel-reviewed.docx"},
        {"Novel", "Novel-reviewed.docx"},      {".docx", "-reviewed.docx"},
        {"docx", "docx-reviewed.docx"}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(word_file_name(name), expected);
}

}  // namespace
}  // namespace quenbar::editorial::word
