// The shared button looks, prompt surface, book tile, header and icon table.
#include <QTextLayout>
#include <QtTest>

#include "controls/AppHeader.h"
#include "controls/BookTile.h"
#include "controls/ButtonStyles.h"
#include "theme/Icons.h"
#include "theme/Palette.h"
#include "controls/PromptSurface.h"
#include "text/UiText.h"

// Checks the shared controls in three ways: by asking pure functions for a look, letter, hash or
// text, by reading the geometry of a laid-out widget, and by sampling pixels of a grabbed or drawn
// image. The button tests go from the look computed for a set of state flags to the StyledButton
// that paints it. The icon tests load the icon font before they shape or draw a symbol. Layout
// direction and default locale belong to the whole process, so the tests that depend on them set
// them explicitly.
class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void quietButtonStates() {
        const Palette& p = Palette::light();
        // The flags stand for pressed, hovered and enabled, in that order. A fourth, used further
        // down, is keyboard focus.
        const ButtonLook rest = QuietButtonStyle::look(p, {false, false, true});
        QCOMPARE(rest.label, p.ink2);
        QVERIFY(!rest.fill.isValid());
        const ButtonLook hovered = QuietButtonStyle::look(p, {false, true, true});
        QCOMPARE(hovered.label, p.ink);
        QCOMPARE(hovered.fill, p.bgSunken);
        // Pressing keeps the hover fill and shows only as a drop in opacity to 0.7.
        const ButtonLook pressed = QuietButtonStyle::look(p, {true, true, true});
        QCOMPARE(pressed.opacity, 0.7);
        QCOMPARE(pressed.fill, hovered.fill);
        // Hovered is set as well, to show that disabled wins: the label and the missing fill are
        // those of the resting button, at opacity 0.4.
        const ButtonLook disabled = QuietButtonStyle::look(p, {false, true, false});
        QCOMPARE(disabled.label, p.ink2);
        QVERIFY(!disabled.fill.isValid());
        QCOMPARE(disabled.opacity, 0.4);
        QCOMPARE(rest.padding, QMargins(8, 5, 8, 5));
        QCOMPARE(rest.cornerRadius, 6.0);
    }

    void primaryAndSecondaryPressed() {
        const Palette& p = Palette::dark();
        const ButtonLook primary = PrimaryButtonStyle::look(p, {false, false, true});
        const ButtonLook primaryDown = PrimaryButtonStyle::look(p, {true, false, true});
        QCOMPARE(primaryDown.label, primary.label);
        QCOMPARE(primary.label, p.accentInk);
        QCOMPARE(primary.fill, p.accent);
        // rgb() leaves alpha out, so this compares the hue alone. The next line checks alpha with
        // a tolerance, because QColor stores it as an integer and 0.85 does not come back exactly.
        QCOMPARE(primaryDown.fill.rgb(), p.accent.rgb());
        QVERIFY(qAbs(primaryDown.fill.alphaF() - 0.85) < 0.001);
        QCOMPARE(primary.font.weight(), QFont::DemiBold);
        QCOMPARE(primary.font.pixelSize(), 13);
        const ButtonLook secondary = SecondaryButtonStyle::look(p, {false, false, true});
        QCOMPARE(secondary.fill, p.surface);
        QCOMPARE(secondary.outline, p.borderStrong);
        QCOMPARE(secondary.outlineWidth, 1.0);
        QCOMPARE(SecondaryButtonStyle::look(p, {true, false, true}).fill, p.bgSunken);
    }

    void primaryAndSecondaryShowEveryState() {
        const Palette& p = Palette::light();
        // Both look functions share one signature, so a single loop over pointers holds the two
        // styles to the same rules.
        for (auto look : {&PrimaryButtonStyle::look, &SecondaryButtonStyle::look}) {
            const ButtonLook rest = look(p, {false, false, true, false});
            const ButtonLook hovered = look(p, {false, true, true, false});
            QVERIFY(hovered.fill != rest.fill);
            QVERIFY(!rest.focusRing.isValid());
            QVERIFY(look(p, {false, false, true, true}).focusRing.isValid());
            // A disabled button answers neither the pointer nor the keyboard, and fades.
            const ButtonLook disabled = look(p, {true, true, false, true});
            // Pressed, hovered and focused are all set here, yet the fill equals the resting one
            // and no focus ring appears. Only the opacity changes.
            QCOMPARE(disabled.opacity, 0.4);
            QCOMPARE(disabled.fill, rest.fill);
            QVERIFY(!disabled.focusRing.isValid());
        }
        QCOMPARE(SecondaryButtonStyle::look(p, {false, true, true}).outline, p.muted);
    }

    void disabledPrimaryAndSecondaryButtonsDrawDifferently() {
        for (ButtonKind kind : {ButtonKind::primary, ButtonKind::secondary}) {
            StyledButton live(kind, "Choose file…");
            StyledButton off(kind, "Choose file…");
            off.setEnabled(false);
            live.resize(live.sizeHint());
            // Takes the size of the live button so that the two images can be compared pixel by
            // pixel.
            off.resize(live.sizeHint());
            const QImage liveImage = live.grab().toImage();
            const QImage offImage = off.grab().toImage();
            // Halfway across and three pixels down, to sample the button's face near its top edge
            // rather than the lettering.
            const QPoint middle(liveImage.width() / 2, 3);
            QVERIFY(liveImage.pixel(middle) != offImage.pixel(middle));
            // Enabling the button again has to give back the very same image, so being disabled
            // leaves nothing behind in the widget.
            off.setEnabled(true);
            QCOMPARE(off.grab().toImage(), liveImage);
        }
    }

    void styledButtonDrawsItsLookAndTakesClicksAcrossItsShape() {
        StyledButton button(ButtonKind::primary, "Create");
        button.resize(button.sizeHint());
        // The height is one line of the look's own font plus 16 pixels of vertical padding in
        // total.
        QCOMPARE(button.sizeHint().height(), QFontMetrics(button.currentLook().font).height() + 16);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        // Two pixels in from the left edge lies well away from the label, so the click counts only
        // if the whole shape takes it.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, button.height() / 2));
        QCOMPARE(clicked.count(), 1);
        const QImage image = button.grab().toImage();
        QCOMPARE(QColor(image.pixel(button.width() / 2, 3)), Palette::light().accent);
    }

    void promptOutlineFollowsContrast() {
        const Palette& p = Palette::sepia();
        // The flag asks for stronger contrast. Without it the outline is 1 wide at about 0.6
        // alpha, and with it 2 wide in the plain info colour.
        const auto normal = PromptSurface::outline(p, false);
        QCOMPARE(normal.width, 1.0);
        QVERIFY(qAbs(normal.color.alphaF() - 0.6) < 0.01);
        const auto strong = PromptSurface::outline(p, true);
        QCOMPARE(strong.width, 2.0);
        QCOMPARE(strong.color, p.info);
    }

    // The tile shows the first letter of the title in upper case, passing over digits and symbols,
    // so "1984 revisited" gives R. A title with no letter at all, or an empty one, falls back to
    // Q.
    void bookTileLetter_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("letter");
        QTest::newRow("plain") << QString("Moonfall") << QString("M");
        QTest::newRow("lower case") << QString("the hollow") << QString("T");
        QTest::newRow("digits first") << QString("1984 revisited") << QString("R");
        QTest::newRow("symbols first") << QString("\"¿Qué?\"") << QString("Q");
        QTest::newRow("accented") << QString("étoile") << QString("É");
        QTest::newRow("no letter") << QString("123 !?") << QString("Q");
        QTest::newRow("empty") << QString() << QString("Q");
        // This letter takes two UTF-16 units, neither of which is a letter alone. Code that went
        // unit by unit would pass over it and land on the x.
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001D400x") << QString::fromUcs4(U"\U0001D400");
    }
    void bookTileLetter() {
        QFETCH(QString, title);
        QFETCH(QString, letter);
        QCOMPARE(BookTile::letter(title), letter);
    }

    // The hash starts at 0 and, for each UTF-8 byte, multiplies by 31 and adds the byte: "ab"
    // gives 97 * 31 + 98 = 3105. The remainder by 6 then picks the chart colour, so an empty id
    // gets chart1. Changing either step would give existing books other colours.
    void bookTileColourComesFromAStableHash() {
        QCOMPARE(BookTile::stableHash(""), 0u);
        QCOMPARE(BookTile::stableHash("ab"), 97u * 31u + 98u);
        // Wraps in 32 bits rather than overflowing.
        const QString longId(40, 'z');
        uint32_t expected = 0;
        // The unsigned 32-bit arithmetic here wraps modulo 2^32, which is well defined, so the
        // loop is an exact model of the expected hash.
        for (int i = 0; i < 40; ++i) expected = expected * 31u + 'z';
        QCOMPARE(BookTile::stableHash(longId), expected);
        const Palette& p = Palette::light();
        QCOMPARE(BookTile::tileColor(p, ""), p.chart1);
        QCOMPARE(BookTile::tileColor(p, "a"), p.chart2);  // 97 % 6 == 1
        // Multi-byte text hashes its UTF-8 bytes.
        QCOMPARE(BookTile::stableHash("é"), 0xC3u * 31u + 0xA9u);
    }

    void headerInsetsAndCentredContent() {
        AppHeader header;
        auto* lead = new QWidget;
        lead->setFixedSize(300, 20);
        header.leading()->addWidget(lead);
        auto* centre = new QWidget;
        centre->setFixedSize(100, 20);
        header.setCenter(centre);
        header.resize(1000, AppHeader::barHeight);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QCOMPARE(header.height(), 52);
        // The leading content starts 84 pixels in for a normal window and 16 in full screen.
        QCOMPARE(lead->mapTo(&header, QPoint(0, 0)).x(), 84);
        // The centre is that of the whole bar, 1000 / 2 = 500. The leading widget covers 84 to
        // 384, so centring in the space left over would give 692 instead.
        QCOMPARE(centre->x() + centre->width() / 2, 500);
        header.setFullScreen(true);
        // Handles the pending layout events, and activate() then applies any layout still
        // outstanding, so the positions read below are the full-screen ones.
        QApplication::processEvents();
        header.layout()->activate();
        QCOMPARE(lead->mapTo(&header, QPoint(0, 0)).x(), 16);
        QCOMPARE(centre->x() + centre->width() / 2, 500);
        const QImage image = header.grab().toImage();
        // Row 51 is the last of the 52 and holds the border line. The point at 900, 10 lies to the
        // right of the centred widget, on bare background.
        QCOMPARE(QColor(image.pixel(500, 51)), Palette::light().border);
        QCOMPARE(QColor(image.pixel(900, 10)), Palette::light().bg);
    }

    void everySymbolNamesOneGlyphOfTheIconFont() {
        QVERIFY(icons::loadFont());
        const QFont font = icons::font(24);
        // QFontInfo reports the font actually in use, while QFont only repeats the request, so a
        // silent fallback to another family is caught here.
        QCOMPARE(QFontInfo(font).family(), icons::fontFamily);
        for (const auto& [symbol, glyph] : icons::table()) {
            // The glyph text is a ligature name that the font has to join into one glyph. A name
            // the font doesn't know would come out as several glyphs, one or so per character.
            // Text is shaped only once a line has been created between beginLayout and endLayout.
            QTextLayout layout(glyph, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            int glyphs = 0;
            for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes().size();
            QVERIFY2(glyphs == 1, qPrintable(symbol + " -> " + glyph));
        }
        QVERIFY(icons::ligature("no.such.symbol").isEmpty());
        const QImage drawn = icons::pixmap("pencil", Qt::black, 24).toImage();
        // Any pixel that is not fully transparent counts as ink, which shows that pixmap() really
        // drew the symbol.
        bool inked = false;
        for (int y = 0; y < 24 && !inked; ++y)
            for (int x = 0; x < 24 && !inked; ++x) inked = qAlpha(drawn.pixel(x, y)) > 0;
        QVERIFY(inked);
    }

    void symbolsThatPointAlongTheLineTurnRightToLeft() {
        QVERIFY(icons::loadFont());
        const auto alpha = [](const QString& symbol) {
            return icons::pixmap(symbol, Qt::black, 24).toImage().convertToFormat(QImage::Format_Alpha8);
        };
        // Sums the alpha differences over all pixels: 0 for identical images, and larger the more
        // the strokes lie apart. Both images need the same size.
        const auto difference = [](const QImage& a, const QImage& b) {
            int sum = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) sum += qAbs(a.pixelColor(x, y).alpha() - b.pixelColor(x, y).alpha());
            return sum;
        };
        const QStringList pointing{"chevron.left", "chevron.right", "arrow.uturn.backward", "arrow.uturn.forward"};
        std::vector<QImage> forward;
        // Drawn before the direction changes, so these are the left-to-right shapes that the
        // turned ones are measured against.
        for (const QString& symbol : pointing) forward.push_back(alpha(symbol));
        const QImage up = alpha("arrow.up");
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        for (int i = 0; i < pointing.size(); ++i) {
            QVERIFY(icons::followsReadingDirection(pointing[i]));
            const QImage turned = alpha(pointing[i]);
            // The turned symbol must be more than eight times closer to the mirror image than the
            // original is. If original and mirror differ by 8000, the turned one may differ by
            // less than 1000. A symbol that is its own mirror image could never pass, since the
            // right side would be 0.
            const QImage mirror = forward[size_t(i)].mirrored(true, false);
            // Antialiasing may differ by a shade here and there, never by a whole stroke.
            QVERIFY2(difference(turned, mirror) * 8 < difference(forward[size_t(i)], mirror), qPrintable(pointing[i]));
        }
        // Drawn while the direction is still right to left, and compared after it is set back. A
        // symbol that does not follow the reading direction must match exactly.
        const QImage upRightToLeft = alpha("arrow.up");
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY(!icons::followsReadingDirection("arrow.up"));
        QCOMPARE(upRightToLeft, up);
    }

    void wordCountText() {
        // formatWordCount takes its digit grouping from the default locale, so the test sets one
        // instead of relying on the machine's. Only 1 takes the singular; 0 is plural.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(formatWordCount(1), QString("1 word"));
        QCOMPARE(formatWordCount(0), QString("0 words"));
        QCOMPARE(formatWordCount(2), QString("2 words"));
        QCOMPARE(formatWordCount(12345), QString("12,345 words"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The German locale changes the separator to a point, but the word itself stays English.
        QCOMPARE(formatWordCount(1000), QString("1.000 words"));
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
