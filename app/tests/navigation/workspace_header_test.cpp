// The library level's header: brand, section tabs, import indicator, workspace switch.
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "controls/NavTab.h"
#include "theme/Palette.h"
#include "controls/Segmented.h"
#include "theme/Theme.h"
#include "navigation/WorkspaceHeader.h"
#include "navigation/WorkspaceSwitch.h"
#include "theme/SystemColorScheme.h"
#include "support/themed_test.h"

namespace {

using Workspace = LibraryModel::Workspace;
using Section = LibraryModel::LibrarySection;

// Reads the selection back from the tabs themselves, in tab order. A list rather than a single
// label lets a comparison fail when two tabs are selected at once, or none.
QStringList selectedTabs(const WorkspaceHeader& header) {
    QStringList labels;
    for (NavTab* tab : header.tabs())
        if (tab->selected()) labels << tab->text();
    return labels;
}

}  // namespace

// Each test builds its own header, so no section or workspace carries over from one to the next;
// only the theme is shared. The tests play the header's owner: a click or key makes the header
// emit a signal, and the test then calls a setter where the new state should show.
class WorkspaceHeaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    // Points into themed_ and is not owned; set in initTestCase(), before the first test needs it.
    Theme* theme_ = nullptr;


private slots:
    void initTestCase() {
        themed_ = std::make_unique<ThemeFixture>();
        theme_ = &themed_->theme;
    }

    void sectionTabsFollowTheSection() {
        WorkspaceHeader header(*theme_);
        QStringList labels;
        for (NavTab* tab : header.tabs()) labels << tab->text();
        QCOMPARE(labels, QStringList({"Your Library", "Series", "Writing sprints"}));
        QCOMPARE(selectedTabs(header), QStringList({"Your Library"}));
        header.setLibrarySection(Section::sprints);
        QCOMPARE(selectedTabs(header), QStringList({"Writing sprints"}));
        QCOMPARE(header.sectionTabs()->objectName(), QString("quenbar-tour-library-tabs"));
        QCOMPARE(header.sectionTabs()->accessibleName(), QString("Writing workspace"));
        QCOMPARE(header.brand()->accessibleName(), QString("Quenbar"));

        showHeaderAt(header, 1240);
        // The spy starts after setLibrarySection(), so the count of 2 below covers the clicks
        // alone.
        QSignalSpy chosen(&header, &WorkspaceHeader::chooseLibrarySection);
        QTest::mouseClick(header.tabs().at(1), Qt::LeftButton);
        // The current section is reported again; the owner ignores it.
        QTest::mouseClick(header.tabs().at(2), Qt::LeftButton);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).first().value<Section>(), Section::series);
        QCOMPARE(chosen.at(1).first().value<Section>(), Section::sprints);
        // The click on Series only emitted a signal. The selection stays on sprints until the
        // owner answers with setLibrarySection().
        QCOMPARE(selectedTabs(header), QStringList({"Writing sprints"}));
    }

    void editorWorkspaceShowsOnlyTheBrand() {
        WorkspaceHeader header(*theme_);
        showHeaderAt(header, 1240);
        QVERIFY(header.sectionTabs()->isVisible());
        header.setWorkspace(Workspace::editor);
        QVERIFY(!header.sectionTabs()->isVisible());
        // Segment 0 is the writer and segment 1 the editor. The pointers are fetched once and read
        // again after the second setWorkspace(), so the switch has to keep its buttons.
        const auto segments = header.workspaceSwitch()->control()->segments();
        QVERIFY(segments.at(1)->chosen());
        QVERIFY(!segments.at(0)->chosen());
        QCOMPARE(segments.at(1)->accessibleName(), QString("Editor"));
        header.setWorkspace(Workspace::writer);
        QVERIFY(header.sectionTabs()->isVisible());
        QVERIFY(segments.at(0)->chosen());
    }

    void importIndicatorStandsBeforeTheSwitch() {
        WorkspaceHeader header(*theme_);
        showHeaderAt(header, 1240);
        QVERIFY(!header.importIndicator()->isVisible());
        header.setImporting(true);
        // The indicator has just appeared, so the layout is run and pending events are handled
        // before positions are measured.
        header.layout()->activate();
        QCoreApplication::processEvents();
        QVERIFY(header.importIndicator()->isVisible());
        QCOMPARE(header.importIndicator()->findChild<QLabel*>()->text(), QString("Importing…"));
        const auto* themeMenu = header.findChild<QToolButton*>("manuscript-theme");
        const QWidget* toggle = header.workspaceSwitch();
        // Both helpers give x in the header's coordinates. The right edge is the left edge plus
        // the width, so an indicator ending at 900 wants the switch to start at 910.
        auto right = [&](const QWidget* w) { return w->mapTo(&header, QPoint(w->width(), 0)).x(); };
        auto left = [&](const QWidget* w) { return w->mapTo(&header, QPoint(0, 0)).x(); };
        QCOMPARE(left(toggle) - right(header.importIndicator()), 10);
        QCOMPARE(left(themeMenu) - right(toggle), 10);
        header.setImporting(false);
        QVERIFY(!header.importIndicator()->isVisible());
    }

    void theBrandKeepsItsWidthInANarrowWindow() {
        WorkspaceHeader header(*theme_);
        showHeaderAt(header, 600);
        QLabel* name = header.brandName();
        QCOMPARE(name->width(), name->sizeHint().width());
        QCOMPARE(name->text(), QString("Quenbar"));
        QCOMPARE(name->font().family(), QString("Georgia"));
        QVERIFY(!name->wordWrap());
        // The tabs, too, must keep their ideal width at 600 pixels rather than be squeezed.
        for (NavTab* tab : header.tabs()) QCOMPARE(tab->width(), tab->sizeHint().width());
        QCOMPARE(header.brand()->mapTo(&header, QPoint(0, 0)).x(), 84);
    }

    void switchKeys() {
        WorkspaceHeader header(*theme_);
        showHeaderAt(header, 1240);
        QSignalSpy chosen(&header, &WorkspaceHeader::chooseWorkspace);
        const auto segments = header.workspaceSwitch()->control()->segments();
        SegmentButton* writer = segments.at(0);
        writer->setFocus(Qt::TabFocusReason);
        QTest::keyClick(writer, Qt::Key_Right);
        QCOMPARE(chosen.last().first().value<Workspace>(), Workspace::editor);
        header.setWorkspace(Workspace::editor);
        // The editor is now current and comes last, so Right goes round to the writer, even though
        // the key is sent to the writer's own button.
        QTest::keyClick(writer, Qt::Key_Right);
        QCOMPARE(chosen.last().first().value<Workspace>(), Workspace::writer);
        QTest::mouseClick(segments.at(1), Qt::LeftButton);
        // Two key presses and one click, one signal each; setWorkspace() adds none.
        QCOMPARE(chosen.count(), 3);
        QCOMPARE(chosen.last().first().value<Workspace>(), Workspace::editor);
        // Equal widths at its ideal size, no tooltips.
        QCOMPARE(segments.at(0)->width(), segments.at(1)->width());
        QVERIFY(segments.at(0)->toolTip().isEmpty());
        QCOMPARE(header.workspaceSwitch()->control()->accessibleName(), QString("Workspace"));
        QCOMPARE(header.workspaceSwitch()->width(), header.workspaceSwitch()->sizeHint().width());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it, below.
QTEST_MAIN(WorkspaceHeaderTest)
#include "workspace_header_test.moc"
