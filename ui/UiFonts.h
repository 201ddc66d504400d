#pragma once

#include <QFont>

// The windows were designed with two Windows font names. Qt is told to use
// the metric-compatible IPA P Gothic for both, so the designed sizes fit.
inline constexpr char kDesignFontFamily[] = "ＭＳ Ｐゴシック";
inline constexpr char kSystemFontFamily[] = "System";

void InstallFontSubstitutes();

// "ＭＳ Ｐゴシック" at 12 pixels: window captions, headers, panels.
QFont DesignFont();
// "System" at 12 pixels: the controls.
QFont SystemFont();
