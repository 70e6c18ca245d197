// A typeset chapter in each script reads back through poppler exactly as it was
// typed, and Han characters take the regional face of the manuscript language.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "text/document.h"
#include "transfer/export/pdf_book.h"
#include "localization/languages.h"
#include "localization/localization.h"
#include "support/temp_dir.h"

namespace quenbar::export_::pdf {
namespace {

using quenbar::testing::run;
using quenbar::testing::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

// One exported book: language is both the manuscript language and the PDF's file name, and title
// serves as book title and chapter title alike. The text goes between paragraph tags unescaped, so
// it must hold no markup characters.
struct Script {
    const char* language;
    const char* title;
    const char* text;
};

const Script kScripts[] = {
    {"en", "Night", "The old town was quiet at night, and the stars shone above the roofs. Office fire, waffle."},
    {"ru", "Ночь", "Старый город ночью был тих, и над крышами сияли звёзды."},
    {"ar", "الليل", "كانت المدينة القديمة هادئة في الليل، والنجوم تلمع فوق السطوح. لا إله إلا الله."},
    {"he", "לילה", "העיר העתיקה הייתה שקטה בלילה, והכוכבים נצצו מעל הגגות."},
    {"hi", "रात", "पुराने शहर में रात शांत थी, और छतों के ऊपर तारे चमक रहे थे। स्त्री क्षमा द्वार किताब।"},
    {"bn", "রাত", "পুরনো শহরে রাত শান্ত ছিল, আর ছাদের উপরে তারারা জ্বলছিল। ক্ষমা কিন্তু।"},
    {"th", "กลางคืน", "เมืองเก่าเงียบสงบในยามค่ำคืน และดวงดาวส่องแสงเหนือหลังคา น้ำใจ"},
    {"ja", "夜", "古い町の夜は静かで、屋根の上で星が輝いていた。直線の骨と角。"},
    {"ko", "밤", "오래된 도시의 밤은 고요했고, 지붕 위로 별들이 빛나고 있었다."},
    {"zh-Hans", "夜晚", "古老的城市夜晚很安静，屋顶上星星在闪烁。直到骨头。"},
    {"zh-Hant", "夜晚", "古老的城市夜晚很安靜，屋頂上星星在閃爍。直到骨頭。"},
};

// The text without white space and without the embedding marks poppler puts
// around right-to-left lines.
std::string bare(std::string s) {
    // Each of these marks takes three bytes in UTF-8, which is the length erased below.
    for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"}) {
        for (size_t at; (at = s.find(mark)) != std::string::npos;) s.erase(at, 3);
    }
    std::string out;
    for (char c : s) {
        // Going byte by byte can't split a character, since every byte of a multi-byte UTF-8
        // sequence is 0x80 or above and so never equals one of these ASCII codes.
        if (c != ' ' && c != '\n' && c != '\f' && c != '\t' && c != '\r') out += c;
    }
    return out;
}

std::string export_pdf(const TempDir& dir, const Script& script) {
    // The word count is a fixed 12, not counted from the text. The reading test builds its
    // expected count line from the same number, so the two must change together.
    ExportBook book{.id = "b", .title = script.title, .author = "", .language = script.language, .chapters = {},
                    .words = 12, .right_to_left = languages::is_right_to_left(script.language)};
    book.chapters.push_back({"c", script.title, document::from_html(std::string("<p>") + script.text + "</p>")});
    const std::string path = dir.file(std::string(script.language) + ".pdf");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    OutputFile file(fd);
    JobProgress progress;
    write_book(book, progress, file);
    ::close(fd);
    return path;
}

TEST(PdfScripts, EveryScriptReadsBackAsTyped) {
    TempDir dir;
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.language);
        const std::string path = export_pdf(dir, script);
        // The title is expected twice, once for the book and once for the chapter, followed by the
        // body. White space is dropped on both sides because line breaks and spacing depend on the
        // page layout.
        const std::string chapter = bare(std::string(script.title) + script.title + script.text);
        const std::string count = bare(localization::word_count_text(12));
        // Error output is merged in, so a poppler warning also makes the comparison fail.
        const std::string got = bare(run("pdftotext '" + path + "' - 2>&1"));
        // For right-to-left scripts the title and body must match byte for byte, but the count
        // line is held only to its length: its characters may come in another order, yet none may
        // be missing or added.
        if (languages::is_right_to_left(script.language)) {
            // Poppler orders the Latin count line after a number by its own rule.
            EXPECT_EQ(got.substr(0, chapter.size()), chapter);
            EXPECT_EQ(got.size(), chapter.size() + count.size());
        } else {
            EXPECT_EQ(got, chapter + count);
        }
        EXPECT_THAT(run("qpdf --check '" + path + "' 2>&1"), HasSubstr("No syntax or stream encoding errors found"));
    }
}

TEST(PdfScripts, HanTakesTheFaceOfTheManuscriptLanguage) {
    TempDir dir;
    struct Case {
        const char* language;
        const char* face;
    };
    // zh-TW names a region instead of a script and must still lead to the traditional face, as
    // zh-Hant does.
    for (const Case& c : {Case{"ja", "CJKjp"}, Case{"zh-Hans", "CJKsc"}, Case{"zh-Hant", "CJKtc"},
                          Case{"zh-TW", "CJKtc"}}) {
        SCOPED_TRACE(c.language);
        // The same characters go into each PDF, so the language tag alone decides the face. It
        // also keeps the file names apart in the shared directory.
        const std::string path = export_pdf(dir, {c.language, "夜", "骨と直の角、静かな夜！"});
        const std::string fonts = run("pdffonts '" + path + "' 2>&1");
        EXPECT_THAT(fonts, HasSubstr(c.face));
        // One expected face is not enough: a second regional face would mean that some characters
        // were drawn from another language's font.
        for (const char* other : {"CJKjp", "CJKsc", "CJKtc", "CJKkr"}) {
            // The string_view makes this compare the letters, not the two pointers.
            if (std::string_view(other) != c.face) EXPECT_THAT(fonts, Not(HasSubstr(other)));
        }
    }
}

}  // namespace
}  // namespace quenbar::export_::pdf
