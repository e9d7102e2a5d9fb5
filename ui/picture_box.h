#pragma once

#include <QCursor>
#include <QLabel>

namespace kojiban {

// A picture box with a flat one-pixel border that takes the size of its picture, keeping its
// top-left corner.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent, bool bordered = true);
    void setPicture(const QPixmap &picture);
    // Clicks, and Space or Enter while it has the focus, emit clicked().
    void makeClickable(const QCursor &cursor);
    bool isClickable() const { return clickable_; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool bordered_;
    bool clickable_ = false;
    bool pressed_ = false;
};

} // namespace kojiban
