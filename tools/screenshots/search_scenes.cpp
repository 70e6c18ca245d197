// Searching and replacing across a book: the search sheet with its filters and a
// saved preset open over a word found in two chapters and an outline card, its
// similar-meaning mode ranking passages, and the replace sheet previewing its
// matches chapter by chapter.

#include <QLineEdit>
#include <QRegularExpression>
#include <map>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "bible_service/SentenceEmbedder.h"
#include "controls/DisclosureGroup.h"
#include "scenes.h"
#include "search/ManuscriptReplace.h"
#include "search/ManuscriptSearch.h"

namespace {

// A book of three chapters with a lamp in two of them and on a planning card.
LibraryModel& harbourBook(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    std::vector<std::string> chapters{*model.openChapterID()};
    for (const char* title : {"The Keeper", "Storm"})
        chapters.push_back(library.libraryAddChapter(book, title, chapters.back()).id);
    library.libraryRenameChapter(chapters[0], "Arrival");
    const char* texts[] = {
        "<p>She lit the lantern at dusk, the way her father had, and the fog drew back from the rocks a little.</p>",
        "<p>Nobody had tended the lantern for years. The fog had found every crack in the glass.</p>",
        "<p>Rain came in sideways off the water.</p>",
    };
    for (size_t i = 0; i < chapters.size(); ++i)
        library.librarySaveDocument(chapters[i], quenbar::bindings::documentFromHtml(texts[i]));
    library.chapterSetNotes(chapters[2], "Keep the lantern dark until the wreck.");
    model.chapterList().reload();
    model.selectChapter(std::nullopt);
    model.selectChapter(chapters[0]);
    return model;
}

// A sentence model of the scene's own in place of the writer's local service: words of
// the weather and of lamplight each count along one axis.
class WeatherAndLight final : public SentenceEmbedder {
    class Axes final : public Embedding {
    public:
        std::optional<std::vector<double>> vector(const QString& text) const override {
            static const std::map<QString, int> axes{{"rain", 0}, {"water", 0}, {"fog", 0},   {"squall", 0},
                                                     {"waves", 0}, {"sea", 0},  {"lantern", 1}, {"lit", 1}};
            std::vector<double> out(2, 0.0);
            for (const QString& word : text.toLower().split(QRegularExpression("[^a-z]+"), Qt::SkipEmptyParts))
                if (const auto axis = axes.find(word); axis != axes.end()) out[std::size_t(axis->second)] += 1;
            return out;
        }
    };

public:
    std::shared_ptr<const Embedding> embedding(const std::string&) const override { return std::make_shared<Axes>(); }
};

}  // namespace

QWidget& manuscriptSearch(Backstage& stage) {
    LibraryModel& model = harbourBook(stage);
    const std::string book = *model.selectedBookID();
    model.library()->searchSavePreset(book, "Lamps at night", "lantern", quenbar::SearchFilters{});
    auto& sheet = stage.make<ManuscriptSearch>(model.library(), book, model);
    sheet.filtersGroup()->setExpanded(true);
    sheet.presetsGroup()->setExpanded(true);
    sheet.queryField()->setText(QStringLiteral("lantern"));
    stage.show(sheet, QSize(640, 720));
    waitFor([&] { return sheet.result().has_value(); }, "the search results");
    settle();
    return sheet;
}

QWidget& manuscriptSearchMeaning(Backstage& stage) {
    LibraryModel& model = harbourBook(stage);
    model.useSentenceModels(std::make_unique<WeatherAndLight>());
    auto& sheet = stage.make<ManuscriptSearch>(model.library(), *model.selectedBookID(), model);
    sheet.setMeaning(true);
    sheet.queryField()->setText(QStringLiteral("A squall breaking over the waves"));
    stage.show(sheet, QSize(640, 560));
    waitFor([&] { return sheet.result().has_value(); }, "the similar passages");
    settle();
    return sheet;
}

QWidget& manuscriptReplace(Backstage& stage) {
    LibraryModel& model = harbourBook(stage);
    auto& sheet = stage.make<ManuscriptReplace>(model.library(), *model.selectedBookID(), model);
    sheet.findField()->setText(QStringLiteral("fog"));
    sheet.replacementField()->setText(QStringLiteral("mist"));
    stage.show(sheet, QSize(560, 520));
    waitFor([&] { return sheet.previewCurrent(); }, "the replace preview");
    settle();
    return sheet;
}
