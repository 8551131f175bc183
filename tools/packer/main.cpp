// vantorel_packer: renders every atlas page of the catalogue through the art
// library and writes, for each page, the base image, its "@4x" twin (every
// number doubled) and a descriptor for each (see descriptor.h).
//
//   vantorel_packer --catalogue assets/atlas/catalogue.json --out <resources>
//                   [--jobs N] [--stamp FILE] [--contact-sheet FILE] [--strict]
//
// With only --contact-sheet (no --out) it draws the contact sheet and
// nothing else. The catalogue is checked before anything is drawn; a broken
// rule fails the run with a message and a non-zero exit status. A frame the
// art library cannot draw yet becomes a loud placeholder with a warning (so
// the game still builds while the art is being made; tests/tools/packer insists on
// every drawing), or fails the run with --strict.
#include "tools/packer/catalogue.h"
#include "tools/packer/image_writer.h"
#include "tools/packer/render.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// LeakSanitizer hook (sanitizer builds only call it): fontconfig, which the
// art library's text goes through, keeps allocations it never frees by
// design; they are not ours to fix and would fail every sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

struct Options {
  fs::path catalogue;
  fs::path out;
  fs::path stamp;
  fs::path contactSheet;
  unsigned jobs = 0;  // 0: one per core
  bool strict = false;
};

int usage(const char* why) {
  std::fprintf(stderr,
               "vantorel_packer: %s\n"
               "usage: vantorel_packer --catalogue FILE [--out DIR] [--jobs N] [--stamp FILE] "
               "[--contact-sheet FILE] [--strict]\n",
               why);
  return 2;
}

struct Job {
  const atlas::CataloguePage* page;
  int scale;
};

// Writes one page image and its descriptor at one scale.
bool runJob(const Job& job, const fs::path& out, bool strict, std::vector<std::string>* missing,
            std::string* error) {
  const atlas::CataloguePage& page = *job.page;
  atlas::Surface surface = atlas::renderPage(page, job.scale, strict, missing, error);
  if (!surface) return false;
  const std::string suffix = job.scale == 1 ? "" : std::string(atlas::kDoubleSuffix);
  const fs::path stem = out / (page.stem() + suffix);
  fs::path image = stem;
  image += atlas::pageImageExtension(page.format);
  fs::path descriptorFile = stem;
  descriptorFile += ".json";
  const bool written = page.format == "RGB888" ? atlas::writeJpeg(surface.get(), image, error)
                                               : atlas::writePng(surface.get(), image, error);
  if (!written) return false;
  const atlas::Descriptor base = page.descriptor();
  const atlas::Descriptor& d = job.scale == 1 ? base : base.doubled();
  return atlas::writeTextFile(d.toJson(), descriptorFile, error);
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--catalogue" && (v = value())) {
      opt.catalogue = v;
    } else if (arg == "--out" && (v = value())) {
      opt.out = v;
    } else if (arg == "--stamp" && (v = value())) {
      opt.stamp = v;
    } else if (arg == "--contact-sheet" && (v = value())) {
      opt.contactSheet = v;
    } else if (arg == "--strict") {
      opt.strict = true;
    } else if (arg == "--jobs" && (v = value())) {
      opt.jobs = static_cast<unsigned>(std::max(0, std::atoi(v)));
    } else {
      return usage(("unknown or incomplete argument: " + arg).c_str());
    }
  }
  if (opt.catalogue.empty()) return usage("--catalogue is required");
  if (opt.out.empty() && opt.contactSheet.empty()) return usage("nothing to do: give --out or --contact-sheet");

  std::string error;
  auto pages = atlas::loadCatalogue(opt.catalogue, &error);
  if (!pages) {
    std::fprintf(stderr, "vantorel_packer: %s\n", error.c_str());
    return 1;
  }
  const auto problems = atlas::checkCatalogue(*pages);
  if (!problems.empty()) {
    for (const auto& p : problems) std::fprintf(stderr, "vantorel_packer: %s: %s\n", opt.catalogue.c_str(), p.c_str());
    return 1;
  }

  int status = 0;
  if (!opt.out.empty()) {
    std::vector<Job> jobs;
    for (const auto& page : *pages) {
      std::error_code ec;
      fs::create_directories((opt.out / page.stem()).parent_path(), ec);
      if (ec) {
        std::fprintf(stderr, "vantorel_packer: cannot create %s\n", (opt.out / page.stem()).parent_path().c_str());
        return 1;
      }
      jobs.push_back({&page, 2});  // the big twins first: they take longest
    }
    for (const auto& page : *pages) jobs.push_back({&page, 1});

    unsigned threads = opt.jobs ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs.size()));
    std::atomic<size_t> next{0};
    std::mutex errorsLock;
    std::vector<std::string> errors;
    std::vector<std::string> missing;
    auto worker = [&jobs, &next, &errorsLock, &errors, &missing, out = opt.out, strict = opt.strict]() {
      for (size_t i = next++; i < jobs.size(); i = next++) {
        std::string e;
        std::vector<std::string> m;
        const bool ok = runJob(jobs[i], out, strict, &m, &e);
        std::lock_guard<std::mutex> lock(errorsLock);
        if (!ok) errors.push_back(e);
        if (jobs[i].scale == 1) missing.insert(missing.end(), m.begin(), m.end());
      }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    std::sort(errors.begin(), errors.end());
    errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
    for (const auto& e : errors) std::fprintf(stderr, "vantorel_packer: %s\n", e.c_str());
    if (!errors.empty()) return 1;
    if (!missing.empty()) {
      std::sort(missing.begin(), missing.end());
      std::fprintf(stderr, "vantorel_packer: warning: %zu frames have no drawing yet and show a placeholder:",
                   missing.size());
      for (const auto& name : missing) std::fprintf(stderr, " %s", name.c_str());  // "Family/name"
      std::fprintf(stderr, "\n");
    }
    if (!opt.stamp.empty() && !atlas::writeTextFile("atlas pages written\n", opt.stamp, &error)) {
      std::fprintf(stderr, "vantorel_packer: %s\n", error.c_str());
      return 1;
    }
  }

  if (!opt.contactSheet.empty()) {
    if (!atlas::writeContactSheet(*pages, opt.contactSheet, &error)) {
      std::fprintf(stderr, "vantorel_packer: contact sheet %s: %s\n", opt.contactSheet.c_str(), error.c_str());
      status = 1;
    }
  }
  return status;
}
