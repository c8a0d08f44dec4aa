#pragma once
// A notice row: its text wrapped at its words, and inside a word where one word alone is wider than the row
// (a file's path), so that the whole text is always shown; as tall as that text needs at its width.
#include <QLabel>

namespace ui {

class Notice_label : public QLabel {
public:
    explicit Notice_label(QWidget* parent = nullptr) : QLabel(parent) {}

    // The height `text` in `font` takes at `width` pixels, wrapped as a notice wraps it.
    static int Text_Height(const QFont& font, const QString& text, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
