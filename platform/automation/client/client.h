#pragma once

#include "platform/core/error.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace pelorin::automation {

class ExportedObject;

// A client's reference to an object in a server, reached late-bound by member
// name. Copies share the reference; when the last copy goes, the object is
// released in the server (a failure there is swallowed, as a destructor must).
// An empty Object refers to nothing.
//
// Every call waits for its answer with no time limit of its own. Meanwhile
// this thread serves the server's calls to our exported objects, and user
// input waits. Failures throw pelorin::Error with the server's code (a bus or
// start failure: Automation, with the bus's message).
class Object {
 public:
  Object() = default;

  explicit operator bool() const { return remote_ != nullptr; }

  // The member's value: a QString for text; a double for a single, holding
  // exactly the single's value (narrow it with float()).
  QVariant Get(const QString& member) const;
  // Puts text or a number (QString, bool, integers, double).
  void Put(const QString& member, const QVariant& value) const;
  // Puts an object of ours: the server reads its default member.
  void Put(const QString& member, const ExportedObject& object) const;

  // Calls a method of `interface` that takes no argument and answers an
  // array of structures: one list per structure, its fields as QString,
  // double or int.
  std::vector<QVariantList> Call(const QString& interface, const QString& method) const;
  // Calls a method that takes no argument and answers one value: a
  // QString, double or int.
  QVariant CallValue(const QString& interface, const QString& method) const;

  // Drops this copy's reference; when it was the last, releases the object
  // in the server and throws what the release raised.
  void Release();

  // The object's bus name (the server's unique name) and path.
  QString Service() const;
  QString Path() const;

  class Remote;

 private:
  explicit Object(std::shared_ptr<Remote> remote) : remote_(std::move(remote)) {}
  friend Object CreateObject(const QString& identifier);
  const Remote& Checked() const;

  std::shared_ptr<Remote> remote_;
};

// Creates a new object of the class registered under `identifier`; the bus
// starts the server first when none runs.
Object CreateObject(const QString& identifier);

// An object of the client's own, exported on its session-bus connection at
// /exported/<n> with the interface Pelorin.Automation.Object, whose property
// Value (its default member) answers `defaultMember()` at the moment a server
// reads it. Pass it to Object::Put, which puts it on the bus the first time;
// making one needs no bus. Unexported when destroyed.
class ExportedObject {
 public:
  explicit ExportedObject(std::function<QString()> defaultMember);
  ~ExportedObject();
  ExportedObject(const ExportedObject&) = delete;
  ExportedObject& operator=(const ExportedObject&) = delete;

  QString Path() const { return path_; }

 private:
  quint64 id_;
  QString path_;
};

}  // namespace pelorin::automation
