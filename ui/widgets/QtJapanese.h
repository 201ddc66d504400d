#pragma once

// Loads Qt's own Japanese texts (the standard context menus of text fields,
// the buttons of standard dialogs) whatever the user's locale is: the whole
// program speaks Japanese. Returns false when Qt's translations are not
// installed; the program then shows Qt's texts in English.
bool InstallQtJapanese();
