/*
 * Answers icon requests from a list of entries, each tagged with a size, scale, mode and state.
 * The constructor lists the symbol's 1× and 2× pictures undrawn, and addPixmap puts ready ones
 * beside them. A request goes through bestMatch to pick an entry, picture to draw it if needed,
 * then shrinking and mode styling, whose result is kept in the shared QPixmapCache. Size queries
 * read the entries alone, so they draw nothing.
 */
#include "theme/SymbolIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <array>
#include <cmath>
#include <utility>

#include "theme/Icons.h"

namespace icons {

namespace {

int area(const QSize& size) { return size.width() * size.height(); }

// The pictures are chosen, scaled and greyed exactly as Qt's own pixmap icons do it, so
// that a screen sees the same pixels: the scale nearest the request (the earlier picture
// on a tie), then among pictures of one scale the smallest that covers the size.
template <typename Entry>
Entry* closer(const QSize& size, qreal scale, Entry* candidate, Entry* best) {
    // The strict comparison keeps the earlier entry on a tie: at scale 1.5 the 1× and 2× entries
    // are both 0.5 away, and the 1× one, listed first, stays.
    if (candidate->scale != best->scale)
        return std::abs(candidate->scale - scale) < std::abs(best->scale - scale) ? candidate : best;
    const int wanted = area(size);
    const int a = area(candidate->size);
    const int b = area(best->size);
    // For a wanted 20×20 (400), areas 324 and 1296 give 1296, as 324 doesn't cover it; for 16×16
    // (256) both cover it and 324 wins. Equal areas go to the candidate.
    const int chosen = std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b);
    return chosen == a ? candidate : best;
}

// The style derives the look of a mode from the application palette. Without a QApplication there
// is no widget style to ask, so the picture comes back unchanged.
QPixmap styled(QIcon::Mode mode, const QPixmap& picture) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return picture;
    QStyleOption option(0);
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, picture, &option);
}

// Only ever shrinks, keeping the proportions: 36×36 asked for at 18×24 gives 18×18, while 18×18
// asked for at 36×36 stays 18×18.
QSize shownSize(QSize size, const QSize& requested) {
    if (!size.isNull() && (size.width() > requested.width() || size.height() > requested.height()))
        size.scale(requested, Qt::KeepAspectRatio);
    return size;
}

}  // namespace

SymbolIconEngine::SymbolIconEngine(const QString& symbol, const QColor& color, int pixelSize,
                                   Qt::LayoutDirection direction)
    : symbol_(symbol), color_(color), pixelSize_(pixelSize), direction_(direction) {
    // Only sizes are recorded here: an 18-pixel icon gets entries of 18×18 and 36×36 with null
    // pictures, both Normal and Off.
    for (const qreal scale : {1.0, 2.0})
        entries_.push_back({QSize(pixelSize, pixelSize) * scale, scale, QIcon::Normal, QIcon::Off, {}});
}

// The returned pointer points into entries_, so it must not be kept across an addPixmap, which may
// move the entries.
SymbolIconEngine::Entry* SymbolIconEngine::tryMatch(const QSize& size, qreal scale, QIcon::Mode mode,
                                                    QIcon::State state) {
    Entry* best = nullptr;
    for (Entry& entry : entries_)
        if (entry.mode == mode && entry.state == state) best = best ? closer(size, scale, &entry, best) : &entry;
    return best;
}

// Falls back through all eight pairs of mode and state, so null comes back only when there are no
// entries. A Disabled or Selected request prefers Normal and Active pictures, even of the other
// state, to the opposite special mode, whose look would mislead.
SymbolIconEngine::Entry* SymbolIconEngine::bestMatch(const QSize& size, qreal scale, QIcon::Mode mode,
                                                     QIcon::State state) {
    const QIcon::State other = state == QIcon::On ? QIcon::Off : QIcon::On;
    std::array<std::pair<QIcon::Mode, QIcon::State>, 8> order;
    if (mode == QIcon::Disabled || mode == QIcon::Selected) {
        const QIcon::Mode opposite = mode == QIcon::Disabled ? QIcon::Selected : QIcon::Disabled;
        order = {{{mode, state},
                  {QIcon::Normal, state},
                  {QIcon::Active, state},
                  {mode, other},
                  {QIcon::Normal, other},
                  {QIcon::Active, other},
                  {opposite, state},
                  {opposite, other}}};
    } else {
        const QIcon::Mode opposite = mode == QIcon::Normal ? QIcon::Active : QIcon::Normal;
        order = {{{mode, state},
                  {opposite, state},
                  {mode, other},
                  {opposite, other},
                  {QIcon::Disabled, state},
                  {QIcon::Selected, state},
                  {QIcon::Disabled, other},
                  {QIcon::Selected, other}}};
    }
    for (const auto& [tryMode, tryState] : order)
        if (Entry* entry = tryMatch(size, scale, tryMode, tryState)) return entry;
    return nullptr;
}

// The drawn picture stays in its entry, so later requests and clones made afterwards reuse it.
const QPixmap& SymbolIconEngine::picture(Entry& entry) {
    if (entry.picture.isNull()) entry.picture = icons::pixmap(symbol_, color_, pixelSize_, entry.scale, direction_);
    return entry.picture;
}

QPixmap SymbolIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    Entry* entry = bestMatch(size, scale, mode, state);
    if (!entry) return {};
    QPixmap result = picture(*entry);
    const QSize shown = shownSize(result.size(), size);
    // The palette is part of the key because styled draws with it, so a theme change misses the
    // old results. The entry's mode and the requested mode both count, since together they decide
    // whether styling happens.
    const QString key = QStringLiteral("quenbar-symbol-icon/%1/%2/%3/%4x%5/%6")
                                .arg(result.cacheKey())
                                .arg(int(entry->mode))
                                .arg(QGuiApplication::palette().cacheKey())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(int(mode));
    if (QPixmapCache::find(key, &result)) return result;
    if (result.size() != shown) result = result.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A picture supplied for the requested mode is used as it is, and a Normal request is not
    // styled. For example, a Disabled request met by a Normal entry is greyed here, after scaling.
    if (entry->mode != mode && mode != QIcon::Normal) {
        const QPixmap generated = styled(mode, result);
        if (!generated.isNull()) result = generated;
    }
    QPixmapCache::insert(key, result);
    return result;
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    const QPaintDevice* device = painter->device();
    // The rect is in device-independent pixels, so it is multiplied up before the lookup: 18×18 on
    // a 2× screen asks for 36×36 and finds the 2× entry.
    const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // Sizes are in device-independent pixels, so only the 1× pictures count.
    const Entry* entry = bestMatch(size, 1.0, mode, state);
    // An 18-pixel icon reports 18×18 when asked for 36×36, and 12×12 when asked for 12×12.
    return entry ? shownSize(entry->size, size) : QSize();
}

// Takes exact matches of mode and state only, with none of bestMatch's fallbacks.
QList<QSize> SymbolIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    QList<QSize> sizes;
    for (const Entry& entry : entries_)
        if (entry.mode == mode && entry.state == state && !entry.size.isEmpty()) sizes.push_back(entry.size);
    return sizes;
}

void SymbolIconEngine::addPixmap(const QPixmap& added, QIcon::Mode mode, QIcon::State state) {
    if (added.isNull()) return;
    const qreal scale = added.devicePixelRatio();
    // Replaces an entry only when size and scale match too, as tryMatch returns the nearest one,
    // not necessarily an equal one. Replacing an undrawn symbol picture means it need not be drawn
    // at all.
    Entry* same = tryMatch(added.size(), scale, mode, state);
    if (same && same->size == added.size() && same->scale == scale)
        same->picture = added;
    else
        entries_.push_back({added.size(), scale, mode, state, added});
}

QIconEngine* SymbolIconEngine::clone() const { return new SymbolIconEngine(*this); }

bool SymbolIconEngine::isNull() { return entries_.empty(); }

}  // namespace icons
