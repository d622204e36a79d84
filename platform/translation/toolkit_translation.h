#pragma once

namespace pelorin::translation {

// Installs Qt's own Japanese translation (the file dialog, the text boxes'
// context menu, the message boxes' buttons) on the running application,
// whatever the locale: both programs speak Japanese to their user, so the
// toolkit's texts around ours must too. The few texts of the file dialog
// that the catalogue lacks (the type column's "Folder") come with it. Call it once, after the application
// object exists; the translator lives as long as the application. Answers
// false, and leaves Qt's English texts, when the translation is not
// installed (Debian: qt6-translations-l10n).
bool InstallToolkitTranslation();

}  // namespace pelorin::translation
