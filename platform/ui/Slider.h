#pragma once
// A slider whose tick marks cost at most one line per pixel column: where its ticks lie closer than a
// pixel they fill the row, drawn one column at a time, so a heat of 100,000 frames paints as fast as one
// of 100. The picture is the one the style draws with every tick, but for the last tick where it falls
// on the maximum's end column without being the maximum's: that column's tick is the end's longer one.
// A notch of the mouse wheel moves it one value, a turn toward the user to the larger values, whatever
// keys are held; a wheel of finer steps moves it once its turn adds up to a notch.
#include <QSlider>

namespace ui {

class Slider : public QSlider {
public:
    Slider(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int wheel_turn_ = 0;  // the part of a notch turned so far, in the wheel's eighths of a degree
};

}  // namespace ui
