#pragma once
// The strip of proofreading markers along the trailing edge of the chapter editor: the
// chapter's blocks spread evenly over its height, one small orange marker for each
// 9-point row that holds a mark. A marker stands for the first issue of its row, and
// clicking it reveals that issue in the text.

#include <QWidget>
#include <functional>
#include <vector>

#include <quenbar/records.h>

class ProofRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int rulerWidth = 7;
    static constexpr int rowHeight = 9;

    // One marker: its row and the position in `issues` of the issue it stands for.
    struct Marker {
        int row = 0;
        std::size_t issue = 0;
        bool operator==(const Marker&) const = default;
    };
    // The markers for a ruler of the given height, in ascending row order.
    static std::vector<Marker> markers(const std::vector<quenbar::ProofreadIssue>& issues, int blockCount,
                                       int height);
    static int rowCount(int height);

    // Lies over the host's trailing edge, as tall as the host.
    explicit ProofRuler(QWidget* host);

    void setIssues(std::vector<quenbar::ProofreadIssue> issues, int blockCount);
    std::function<void(const quenbar::ProofreadIssue&)> reveal;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeMarkers();
    void followHost();

    std::vector<quenbar::ProofreadIssue> issues_;
    int blockCount_ = 0;
};
