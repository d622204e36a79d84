#pragma once

// The client objects the host serves at /objects/<n>, each with the
// connection that created it. Internal to the host.

#include "platform/automation/host/dispatch.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace pelorin::automation::host {

class ObjectTable {
 public:
  struct Entry {
    std::shared_ptr<Dispatch> object;
    QString owner;  // unique name of the connection that created it
  };

  // n of a path /objects/<n> written as the host writes it; 0 for any other
  // path, since n starts at 1.
  static quint64 IdOf(const QString& path);

  // Adds `object` of `owner` under an n never used before in this process;
  // answers its path.
  QString Add(std::shared_ptr<Dispatch> object, const QString& owner);
  // The object at `path`, or nullptr.
  Entry* Find(const QString& path);
  // Takes the object at `path` out; the caller's copy is its last.
  std::shared_ptr<Dispatch> Take(const QString& path);
  // Takes out every object of `owner`, or every object at all.
  std::vector<std::shared_ptr<Dispatch>> TakeOwnedBy(const QString& owner);
  std::vector<std::shared_ptr<Dispatch>> TakeAll();

  // The n of every object, in order: the children of /objects.
  QStringList Ids() const;
  int Size() const { return int(entries_.size()); }
  bool Empty() const { return entries_.empty(); }

 private:
  std::map<quint64, Entry> entries_;
  quint64 nextId_ = 0;
};

}  // namespace pelorin::automation::host
