#pragma once

#include <QString>

#include <optional>

namespace pelorin {

// The per-user store of text settings by application, section and key: an
// INI file per application, $XDG_CONFIG_HOME/Pelorin/<application>.ini
// (~/.config when XDG_CONFIG_HOME is unset or not absolute), found afresh at
// every call. Values are kept exactly: any character a path can hold, blanks
// at either end and line feeds included. The file is Qt's INI format, which
// a user or another tool may edit: these calls read what QSettings reads from
// it, and a save changes only the line of its key where it can, so that
// comments and the order of the other keys stay.
//
// A missing, unreadable or damaged store reads as nothing stored, that is as
// `defaultValue`. A save of the value the store holds already writes
// nothing. Any other save keeps every other key of the file and replaces the
// file atomically (temporary file beside it, synced to disk once, renamed
// over it), so a process killed while saving leaves the old store or the new
// one; saves of several processes take turns by a lock on the file
// <application>.ini.lock beside it, which stays. A save that fails raises
// pelorin::Error (ErrorCode::Settings) naming the file and the reason.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// The value stored, or nothing where GetSetting would answer its default:
// for a caller whose default costs something to work out.
std::optional<QString> StoredSetting(const QString& application, const QString& section, const QString& key);
void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

// The file that holds the settings of `application`, as the calls above find it now.
QString SettingsFilePath(const QString& application);

}  // namespace pelorin
