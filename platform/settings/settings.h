#pragma once

#include <QString>

namespace pelorin {

// The per-user store of text settings by application, section and key: an
// INI file per application, $XDG_CONFIG_HOME/Pelorin/<application>.ini
// (~/.config when XDG_CONFIG_HOME is unset). A missing, unreadable or damaged
// store reads as nothing stored; a save replaces the file atomically.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

}  // namespace pelorin
