// Loud failures of the service registry.
#include "engine/base/service.h"

#include <cxxabi.h>  // Required for: abi::__cxa_demangle (a readable service name)

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine::service_detail {
namespace {

[[noreturn]] void fail(const char* what, const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  std::fprintf(stderr, "%s: %s\n", what, status == 0 && name ? name.get() : type.name());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void missing(const std::type_info& type) { fail("service not installed", type); }

void outOfOrder(const std::type_info& type) { fail("service guards removed out of order", type); }

}  // namespace engine::service_detail
