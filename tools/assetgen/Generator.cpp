/*
 * Turns the asset table into files: loose pictures, sounds, a font and packed sheets.
 * generateAssets scales the table and sorts its rows, then runs three parallel passes in a fixed
 * order: loose files, frame canvases, and sheets copied from those canvases. Each pass joins its
 * threads before the next begins, so the sheets can read the finished canvases without a lock.
 * Failures collect in one shared error list while the other assets carry on.
 */
#include "tools/assetgen/Generator.h"

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/FontFile.h"
#include "tools/assetgen/ImageIo.h"
#include "tools/assetgen/Sheet.h"
#include "tools/assetgen/Sound.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// The length test must come first, because the unsigned subtraction would wrap for a string
// shorter than the tail.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A folder that already exists is no error, so this also succeeds on later runs.
bool ensureParent(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return !ec;
}

// Workers call add at the same time, hence the mutex. take moves the list out without locking, so
// it belongs after the last worker has been joined.
class ErrorList {
  public:
    void add(std::string message) {
        std::lock_guard lock(mutex_);
        errors_.push_back(std::move(message));
    }
    std::vector<std::string> take() { return std::move(errors_); }

  private:
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

// Runs job(i) for i in [0, count) on a few threads; each job touches only its own data.
template <typename Job>
void parallelFor(std::size_t count, int threads, Job job) {
    // Each increment hands out one index exactly once, so quick threads simply take more jobs. A
    // thread stops when its index reaches count; with a count of 0 no job runs.
    std::atomic<std::size_t> next{0};
    // A jthread joins when destroyed, so this function returns only after every job is done. The
    // pool is declared after the counter and is therefore destroyed first, while the counter the
    // threads use still exists.
    std::vector<std::jthread> pool;
    for (int t = 0; t < std::max(1, threads); ++t) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                job(i);
            }
        });
    }
}

// A null result means the reason is already in the error list, so callers skip the asset without
// adding another message.
std::unique_ptr<Canvas> render(const Asset& asset, ErrorList& errors) {
    const Recipe recipe = findRecipe(asset.recipe);
    if (recipe == nullptr) {
        errors.add(asset.name + ": unknown recipe '" + asset.recipe + "'");
        return nullptr;
    }
    auto canvas = std::make_unique<Canvas>(asset.width, asset.height);
    recipe(*canvas, asset);
    // Pending drawing has to reach the surface before its status is judged and its pixels are
    // read.
    cairo_surface_flush(canvas->surface());
    if (cairo_surface_status(canvas->surface()) != CAIRO_STATUS_SUCCESS) {
        errors.add(asset.name + ": drawing failed");
        return nullptr;
    }
    return canvas;
}

void writeFileAsset(const Asset& asset, const GeneratorOptions& options, ErrorList& errors) {
    const std::string path = options.outDir + "/" + asset.name;
    if (!ensureParent(path)) {
        errors.add(path + ": cannot create its folder");
        return;
    }
    if (asset.recipe == "sound") {
        const std::vector<float> samples = synthesize(asset.styleAt(0));
        if (samples.empty() || !writeFileAtomically(path, wavBytes(samples))) {
            errors.add(path + ": cannot synthesize or write the sound");
        }
        return;
    }
    const std::unique_ptr<Canvas> canvas = render(asset, errors);
    if (!canvas) {
        return;
    }
    // The file name picks the format: ".jpg" gives JPEG, any other ending PNG.
    const bool ok = endsWith(asset.name, ".jpg") ? writeJpeg(canvas->surface(), path)
                                                 : writePng(canvas->surface(), path);
    if (!ok) {
        errors.add(path + ": cannot write the picture");
    }
}

void installFont(const Asset& asset, const GeneratorOptions& options, ErrorList& errors) {
    const std::string path = options.outDir + "/" + asset.name;
    const std::optional<std::string> source =
        options.fontPath.empty() ? std::nullopt : readTextFile(options.fontPath);
    // The name says TrueType, so a collection gives its first face as a standalone font.
    const std::optional<std::string> font = source ? extractTrueTypeFace(*source) : std::nullopt;
    // The tests run from left to right, so no folder or file is created until a usable font has
    // been read. An empty path, an unreadable file and unsuitable bytes all end in this one
    // message.
    if (!font || !ensureParent(path) || !writeFileAtomically(path, *font)) {
        errors.add(path + ": cannot install the font from '" + options.fontPath + "'");
        return;
    }
    std::string licence;
    for (const std::string& part : split(options.licencePaths, ':')) {
        // Empty parts come from doubled or trailing colons, as in "a::b:".
        if (part.empty()) {
            continue;
        }
        const std::optional<std::string> text = readTextFile(part);
        if (!text) {
            errors.add(path + ": cannot read the licence text " + part);
            return;
        }
        licence += "==== " + part + " ====\n" + *text + "\n";
    }
    // The extension is replaced, not added to: fonts/fzc.ttf gives fonts/fzc.LICENSE.txt.
    const std::string licencePath = fs::path(path).replace_extension(".LICENSE.txt").string();
    if (licence.empty() || !writeFileAtomically(licencePath, licence)) {
        errors.add(licencePath + ": no licence text to install beside the font");
    }
}

// Several sheets may be written at once and may share a frame, so the drawn canvases are only
// looked up here, never changed or moved.
void writeSheet(const std::string& sheet, const std::vector<const Asset*>& frames,
                const std::map<std::string, std::unique_ptr<Canvas>>& drawn,
                const GeneratorOptions& options, ErrorList& errors) {
    std::vector<FrameSize> sizes;
    for (const Asset* f : frames) {
        sizes.push_back({f->name, f->width, f->height});
    }
    const SheetLayout layout = packSheet(sizes);
    Canvas texture(layout.width, layout.height);
    for (const auto& [name, rect] : layout.frames) {
        const auto it = drawn.find(name);
        if (it == drawn.end() || !it->second) {
            continue;  // its drawing error is already listed
        }
        // The offset puts the frame's top-left corner on its slot, and the rectangle keeps the
        // fill from reaching the neighbouring slots.
        cairo_set_source_surface(texture.cr(), it->second->surface(), rect.x, rect.y);
        cairo_rectangle(texture.cr(), rect.x, rect.y, rect.w, rect.h);
        cairo_fill(texture.cr());
    }
    const std::string base = options.outDir + "/plist/" + sheet;
    if (!ensureParent(base) || !writePng(texture.surface(), base + ".png") ||
        !writeFileAtomically(base + ".plist", sheetPlist(layout, sheet + ".png"))) {
        errors.add(base + ": cannot write the sheet");
    }
}

}  // namespace

// Rounds to the nearest pixel but never below 1: at 0.234375 a size of 100 becomes 23, and a size
// of 1 stays 1 instead of vanishing.
int scaledSize(int size, double scale) { return std::max(1, int(std::lround(size * scale))); }

GeneratorReport generateAssets(const std::vector<Asset>& table, const GeneratorOptions& options) {
    GeneratorReport report;
    ErrorList errors;
    // every picture of a scaled set is drawn afresh at its own size, never resampled
    std::vector<Asset> assets = table;
    const bool full = options.scale == 1.0;
    for (Asset& a : assets) {
        // Rows without a picture size are left alone, since scaledSize would turn their 0 into 1.
        if (a.width > 0) {
            a.width = scaledSize(a.width, options.scale);
            a.height = scaledSize(a.height, options.scale);
        }
    }
    // These point into assets, which must not grow or be reordered from here on.
    std::vector<const Asset*> files, frames;
    std::set<std::string> sheetsUsed;
    std::map<std::string, bool> sheetsListed;
    for (const Asset& a : assets) {
        if (a.isSheet()) {
            // A sheet's own row only shows that the table lists it; its contents come from the
            // frames that name it.
            sheetsListed[a.sheetName()] = true;
        } else if (a.isFrame()) {
            frames.push_back(&a);
            sheetsUsed.insert(a.sheets.begin(), a.sheets.end());
        } else if (a.recipe == "font") {
            if (full) {
                installFont(a, options, errors);
                ++report.fonts;
            }
        } else if (a.recipe == "sound" && !full) {
            continue;
        } else {
            files.push_back(&a);
        }
    }
    for (const std::string& s : sheetsUsed) {
        if (!sheetsListed.count(s)) {
            // This only reports the gap: the sheet is still written, because the last pass goes by
            // the names the frames use.
            errors.add("frames name the sheet " + s + " but the table has no plist/" + s +
                       ".plist");
        }
    }
    parallelFor(files.size(), options.threads,
                [&](std::size_t i) { writeFileAsset(*files[i], options, errors); });
    // The slots exist before the threads start and each job fills only its own, so no lock is
    // needed.
    std::vector<std::unique_ptr<Canvas>> canvases(frames.size());
    parallelFor(frames.size(), options.threads,
                [&](std::size_t i) { canvases[i] = render(*frames[i], errors); });
    std::map<std::string, std::unique_ptr<Canvas>> drawn;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        drawn[frames[i]->name] = std::move(canvases[i]);
    }
    const std::vector<std::string> sheetNames(sheetsUsed.begin(), sheetsUsed.end());
    // Sheets are the unit of work here; each job gathers its own members in table order.
    parallelFor(sheetNames.size(), options.threads, [&](std::size_t i) {
        std::vector<const Asset*> members;
        for (const Asset* f : frames) {
            if (std::find(f->sheets.begin(), f->sheets.end(), sheetNames[i]) != f->sheets.end()) {
                members.push_back(f);
            }
        }
        writeSheet(sheetNames[i], members, drawn, options, errors);
    });
    // The counts cover the rows handled, including those whose failure is in the error list.
    for (const Asset* f : files) {
        f->recipe == "sound" ? ++report.sounds : ++report.pictures;
    }
    report.frames = int(frames.size());
    report.sheets = int(sheetNames.size());
    report.errors = errors.take();
    return report;
}

}  // namespace assetgen
