#pragma once

#include <QProxyStyle>

// The style of the frame's menus: a disabled item can be highlighted too,
// so that the status bar shows its prompt while it is; it still cannot be
// chosen. The rest is the application's style.
class CMenuPromptStyle : public QProxyStyle {
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
