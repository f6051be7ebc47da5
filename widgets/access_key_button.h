#pragma once

#include <QPushButton>

// A push button whose access key presses it at once. Qt's own buttons play a
// 100 ms press animation first, which would hold back the frame by as much.
class AccessKeyButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override;
};
