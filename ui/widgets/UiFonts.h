#pragma once

#include <QFont>

// The windows were designed with two Windows font names. Each font asks for
// that name first and then for the metric-compatible IPA P Gothic, so the
// designed sizes fit wherever the Windows font is not installed.
inline constexpr char kDesignFontFamily[] = "ＭＳ Ｐゴシック";
inline constexpr char kSystemFontFamily[] = "System";

// "ＭＳ Ｐゴシック" at 12 pixels: window texts, headers.
QFont DesignFont();
// "System" at 12 pixels: the controls.
QFont SystemFont();
