#pragma once
// The bar across the top of a workspace: leading items, optional centre content,
// trailing items. The centre stays in the middle as long as the leading side fits beside it.

#include <QHBoxLayout>
#include <QWidget>

class AppHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;
    static constexpr int leadingInset = 84;
    static constexpr int fullScreenLeadingInset = 16;
    static constexpr int trailingInset = 16;

    explicit AppHeader(QWidget* parent = nullptr);

    QHBoxLayout* leading() const { return leading_; }
    QHBoxLayout* trailing() const { return trailing_; }
    // Replaces the centre content; none gives an empty space between the two groups.
    void setCenter(QWidget* center);
    QWidget* center() const { return center_; }

    bool isFullScreen() const { return fullScreen_; }
    void setFullScreen(bool fullScreen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void makeRoomForLeading();

    QHBoxLayout* row_;
    QWidget* leadingGroup_;
    QWidget* trailingGroup_;
    QHBoxLayout* leading_;
    QHBoxLayout* trailing_;
    QWidget* center_ = nullptr;
    bool fullScreen_ = false;
};
