// Program services: one installed instance per type, reached by type.
//
// A service is installed by a ServiceGuard for exactly as long as the guard
// lives. Guards declared in the order a program builds its services come
// down in the reverse order by themselves, so nothing is left pointing at a
// service that has gone. Asking for a service that is not installed is a
// programming error: Service<T>::get() names the missing service on stderr
// and aborts, instead of quietly making a stand-in.
//
// Guards of one type nest: an inner guard hides the outer one until it is
// destroyed (a test installing its own over a fixture's). Guards of one type
// must go in the reverse order they came (destroying an outer guard while an
// inner one stands aborts).
//
// Main thread only: install, remove and look up between frames, never from a
// worker thread.
#pragma once

#include <memory>
#include <typeinfo>

namespace engine {

namespace service_detail {
// Writes "service not installed: <demangled name>" to stderr and aborts.
[[noreturn]] void missing(const std::type_info& type);
// Writes "service guards out of order: <demangled name>" and aborts.
[[noreturn]] void outOfOrder(const std::type_info& type);
}  // namespace service_detail

template <class T>
class ServiceGuard;

template <class T>
class Service {
 public:
  // The installed service; aborts with the service's name when none is.
  static T& get() {
    T* s = slot();
    if (!s) service_detail::missing(typeid(T));
    return *s;
  }
  // The installed service, or nullptr: only for code that works without it
  // by design (say so where it is called).
  static T* find() { return slot(); }
  static bool installed() { return slot() != nullptr; }

 private:
  friend class ServiceGuard<T>;
  static T*& slot() {
    static T* installed = nullptr;
    return installed;
  }
};

template <class T>
class ServiceGuard {
 public:
  // Installs a service owned elsewhere; it must outlive the guard.
  explicit ServiceGuard(T& service) : service_(&service) { install(); }
  // Installs a service the guard keeps a share of (others may hold more).
  explicit ServiceGuard(std::shared_ptr<T> service) : held_(std::move(service)), service_(held_.get()) {
    install();
  }
  explicit ServiceGuard(std::unique_ptr<T> service) : ServiceGuard(std::shared_ptr<T>(std::move(service))) {}
  ~ServiceGuard() {
    if (Service<T>::slot() != service_) service_detail::outOfOrder(typeid(T));
    Service<T>::slot() = previous_;
  }
  ServiceGuard(const ServiceGuard&) = delete;
  ServiceGuard& operator=(const ServiceGuard&) = delete;

  T& get() const { return *service_; }
  T& operator*() const { return *service_; }
  T* operator->() const { return service_; }

 private:
  void install() {
    if (!service_) service_detail::missing(typeid(T));
    previous_ = Service<T>::slot();
    Service<T>::slot() = service_;
  }

  std::shared_ptr<T> held_;
  T* service_ = nullptr;
  T* previous_ = nullptr;
};

}  // namespace engine
