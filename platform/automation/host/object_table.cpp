#include "platform/automation/host/object_table.h"

#include "platform/automation/wire/wire.h"

namespace pelorin::automation::host {

using namespace wire;

quint64 ObjectTable::IdOf(const QString& path) {
  const QString prefix = QLatin1String(kObjectsPath) + u'/';
  if (!path.startsWith(prefix)) return 0;
  bool ok = false;
  const quint64 id = QStringView(path).mid(prefix.size()).toULongLong(&ok);
  return ok && QString::number(id) == path.mid(prefix.size()) ? id : 0;
}

QString ObjectTable::Add(std::shared_ptr<Dispatch> object, const QString& owner) {
  const quint64 id = ++nextId_;
  entries_.emplace(id, Entry{std::move(object), owner});
  return QLatin1String(kObjectsPath) + u'/' + QString::number(id);
}

ObjectTable::Entry* ObjectTable::Find(const QString& path) {
  const auto it = entries_.find(IdOf(path));
  return it == entries_.end() ? nullptr : &it->second;
}

std::shared_ptr<Dispatch> ObjectTable::Take(const QString& path) {
  const auto it = entries_.find(IdOf(path));
  if (it == entries_.end()) return nullptr;
  std::shared_ptr<Dispatch> object = std::move(it->second.object);
  entries_.erase(it);
  return object;
}

std::vector<std::shared_ptr<Dispatch>> ObjectTable::TakeOwnedBy(const QString& owner) {
  std::vector<std::shared_ptr<Dispatch>> taken;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner == owner) {
      taken.push_back(std::move(it->second.object));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

std::vector<std::shared_ptr<Dispatch>> ObjectTable::TakeAll() {
  std::vector<std::shared_ptr<Dispatch>> taken;
  for (auto& [id, entry] : entries_) taken.push_back(std::move(entry.object));
  entries_.clear();
  return taken;
}

QStringList ObjectTable::Ids() const {
  QStringList ids;
  for (const auto& [id, entry] : entries_) ids << QString::number(id);
  return ids;
}

}  // namespace pelorin::automation::host
