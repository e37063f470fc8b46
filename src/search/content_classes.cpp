#include "search/content_classes.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <tuple>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "search/hash.h"
#include "search/wide_xxh3.h"

namespace twinnow {

namespace {

using Stage = std::vector<ByteRange>;

std::uint64_t lengthOf(const std::vector<ByteRange>& ranges) {
  std::uint64_t total = 0;
  for (const ByteRange& r : ranges) total += r.end - r.begin;
  return total;
}

// The compared ranges cut into stages. A small file is one stage, read in one go.
std::vector<Stage> planStages(std::vector<ByteRange> ranges, const CompareTuning& tuning) {
  if (lengthOf(ranges) <= 2 * tuning.block) return {ranges};
  // The first range starts at 0 and the last ends at the size; a single range is longer than
  // two blocks, so the blocks do not overlap.
  ByteRange& first = ranges.front();
  ByteRange& last = ranges.back();
  const std::uint64_t head = std::min(tuning.block, first.end - first.begin);
  const std::uint64_t tail = std::min(tuning.block, last.end - last.begin);
  std::vector<Stage> stages{{{first.begin, first.begin + head}}, {{last.end - tail, last.end}}};
  first.begin += head;
  last.end -= tail;
  std::uint64_t stageLength = tuning.firstStage;
  Stage stage;
  std::uint64_t inStage = 0;
  for (ByteRange r : ranges) {
    while (r.begin < r.end) {
      const std::uint64_t take = std::min(r.end - r.begin, stageLength - inStage);
      stage.push_back({r.begin, r.begin + take});
      r.begin += take;
      inStage += take;
      if (inStage == stageLength) {
        stages.push_back(std::move(stage));
        stage.clear();
        inStage = 0;
        stageLength = std::min(2 * stageLength, tuning.largestStage);
      }
    }
  }
  if (!stage.empty()) stages.push_back(std::move(stage));
  return stages;
}

// A stage's ranges cut into pieces; at least one piece, even when the stage is empty (a file of
// no bytes still has to open).
std::vector<ByteRange> piecesOf(const Stage& stage, std::uint64_t piece) {
  std::vector<ByteRange> pieces;
  for (const ByteRange& r : stage) {
    for (std::uint64_t at = r.begin; at < r.end; at += piece) {
      pieces.push_back({at, std::min(r.end, at + piece)});
    }
  }
  if (pieces.empty()) pieces.push_back({});
  return pieces;
}

enum class Outcome { kRead, kFailed, kResized, kStopped };

// Digests one piece of an opened file in chunks, checking for a stop between them. An empty
// piece is still read once, so that the file shows whether it is still empty. `*lastChunk`
// points at the bytes of the last chunk read, good until this thread's next piece.
Outcome digestPiece(ContentFile& file, const ByteRange& piece, std::uint64_t chunk,
                    const std::atomic<bool>& stop, XXH128_hash_t& digest, const char** lastChunk) {
  const std::uint64_t length = piece.end - piece.begin;
  // One byte more for the read that checks the end.
  char* buffer = threadReadBuffer(static_cast<std::size_t>(std::min(length, chunk) + 1));
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  std::uint64_t at = piece.begin;
  do {
    if (stop.load()) return Outcome::kStopped;
    const auto n = static_cast<std::size_t>(std::min(piece.end - at, chunk));
    switch (file.read(at, buffer, n)) {
      case ReadOutcome::kRead:
        break;
      case ReadOutcome::kFailed:
        return Outcome::kFailed;
      case ReadOutcome::kResized:
        return Outcome::kResized;
    }
    wideXxh3Update(&state, buffer, n);
    at += n;
  } while (at < piece.end);
  digest = XXH3_128bits_digest(&state);
  *lastChunk = buffer;
  return Outcome::kRead;
}

// A file's digest of one stage under its class so far.
struct Keyed {
  std::int32_t label;
  std::uint64_t high;
  std::uint64_t low;
  std::size_t file;
  bool sameClass(const Keyed& other) const {
    return label == other.label && high == other.high && low == other.low;
  }
  bool operator<(const Keyed& other) const {
    return std::tie(label, high, low) < std::tie(other.label, other.high, other.low);
  }
};

struct PieceResult {
  Outcome outcome = Outcome::kRead;
  XXH128_hash_t digest{};
  // The open file was found otherwise after the read.
  bool changed = false;
  // The hash text made of the file's whole content, where asked for.
  std::u16string text;
};

// What one task's files read whole may hold in all: the task's buffer is the worker's read
// buffer, which a larger file's chunk makes 1 MiB.
constexpr std::uint64_t kWholeTaskBytes = 256 * 1024;
// Files one task reads whole at most: enough that a batch costs a few system calls for many
// files.
constexpr std::size_t kWholeTaskFiles = 32;

// Whether a stage's reads are of small files whole, each in one read, and nothing needs the
// open file afterwards (a check of what it is now).
bool readsWhole(const std::vector<ByteRange>& pieces, std::uint64_t size,
                const std::vector<KnownStages>* known) {
  if (size == 0 || size > kWholeFileBytes) return false;
  if (pieces.size() != 1 || pieces[0] != ByteRange{0, size}) return false;
  if (known == nullptr) return true;
  return std::none_of(known->begin(), known->end(), [](const KnownStages& k) { return k.check; });
}

// Reads and digests files[0..count) of a group whole, one batch of the reader, and makes the
// hash texts `texts` asks for.
void readWholeFiles(ContentReader& reader, const PathOfFile& pathOf, const std::size_t* files,
                    std::size_t count, std::uint64_t size, PieceResult* out,
                    const ClassifyExtras* texts) {
  std::vector<std::u16string> paths(count);
  std::vector<ReadOutcome> outcomes(count);
  // A file that may be remembered needs a read that is sure to be of the listed file (or of
  // one whose coming changed its status): a folder swapped by rename between the walk and an
  // open by path could lead to another file, whose digest would then be kept under the listed
  // file's status, which moves with nothing of this.
  std::unique_ptr<bool[]> sure(new bool[count]());
  for (std::size_t i = 0; i < count; ++i) paths[i] = pathOf(files[i]);
  char* buffers = threadReadBuffer(static_cast<std::size_t>(count * (size + 1)));
  reader.readWhole(paths.data(), count, size, buffers, outcomes.data(), sure.get());
  for (std::size_t i = 0; i < count; ++i) {
    out[i].changed = !sure[i];
    switch (outcomes[i]) {
      case ReadOutcome::kRead: {
        // Digested as digestPiece does one chunk, so the digest is the same either way.
        XXH3_state_t state;
        XXH3_128bits_reset(&state);
        wideXxh3Update(&state, buffers + i * (size + 1), static_cast<std::size_t>(size));
        out[i].digest = XXH3_128bits_digest(&state);
        out[i].outcome = Outcome::kRead;
        if (texts != nullptr && texts->wantText[files[i]]) {
          out[i].text = texts->textOf(buffers + i * (size + 1), static_cast<std::size_t>(size));
        }
        break;
      }
      case ReadOutcome::kFailed:
        out[i].outcome = Outcome::kFailed;
        break;
      case ReadOutcome::kResized:
        out[i].outcome = Outcome::kResized;
        break;
    }
  }
}

}  // namespace

char* threadReadBuffer(std::size_t length) {
  thread_local std::unique_ptr<char[]> buffer;
  thread_local std::size_t held = 0;
  if (held < length) {
    buffer.reset();
    buffer = std::make_unique_for_overwrite<char[]>(length);
    held = length;
  }
  return buffer.get();
}

std::size_t wholeFilesPerTask(std::uint64_t size, std::size_t count, unsigned threads) {
  const std::uint64_t fit = kWholeTaskBytes / (size + 1);
  const std::uint64_t spread = (count + 4ULL * threads - 1) / (4ULL * threads);
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(std::min(fit, spread), 1, kWholeTaskFiles));
}

bool sameListedState(const FileStatus& now, const FileStatus& listed) {
  return now.id.known && now.id == listed.id && now.size == listed.size &&
         now.lastWrite == listed.lastWrite && now.changeTime == listed.changeTime;
}

std::vector<ByteRange> comparedRanges(std::uint64_t size, CompareMode mode,
                                      std::uint64_t fastChunk) {
  if (size == 0) return {};
  const std::uint64_t tail = fastTailStart(size, fastChunk);
  if (mode == CompareMode::kFull || tail == 0) return {{0, size}};
  return {{0, fastChunk}, {tail, size}};
}

ContentComparer::ContentComparer(ContentReader& reader, WorkerPool& pool, std::uint64_t fastChunk,
                                 const CompareTuning& tuning)
    : reader_(reader), pool_(pool), fastChunk_(fastChunk), tuning_(tuning) {}

ContentClasses ContentComparer::classify(std::size_t count, const PathOfFile& pathOf,
                                         std::uint64_t size, CompareMode mode,
                                         const std::function<bool()>& poll,
                                         std::vector<KnownStages>* known,
                                         const ClassifyExtras* extras) {
  const std::size_t n = count;
  ContentClasses result;
  result.classOf.assign(n, 0);
  const auto namesOf = [extras](std::size_t file) -> std::uint64_t {
    return extras == nullptr || extras->names.empty() ? 1 : extras->names[file];
  };
  const bool anyText = extras != nullptr && !extras->wantText.empty() && extras->textOf;
  if (anyText) result.texts.resize(n);
  // Fast hashing cannot map an empty file, so it counts as unreadable there too.
  if (mode == CompareMode::kFast && size == 0) {
    result.classOf.assign(n, kUnreadable);
    return result;
  }

  // Every file's class so far (kUnreadable once it failed); files are only ever split apart.
  // Labels only tell classes apart; they are numbered in file order at the end.
  std::vector<std::int32_t>& label = result.classOf;
  std::vector<std::size_t> live(n);
  for (std::size_t i = 0; i < n; ++i) live[i] = i;
  std::int32_t nextLabel = 1;
  std::atomic<bool>& stop = stop_;
  stop = false;
  std::function<void()> whileWaiting;
  if (poll) {
    whileWaiting = [&] {
      if (poll()) stop = true;
    };
  }
  std::vector<Keyed> keyed;
  std::vector<bool> shared(n, false);

  // Progress in units of one byte and one piece task each: a file settled after a stage counts
  // as done through its last stage, so the share only grows.
  const std::vector<Stage> stages = planStages(comparedRanges(size, mode, fastChunk_), tuning_);
  // A file read whole with one read call: its bytes are all in the buffer at once.
  const bool oneRead = stages.size() == 1 && size <= tuning_.chunk && size <= tuning_.piece &&
                       lengthOf(stages.front()) == size;
  const auto weightOf = [](const std::vector<ByteRange>& pieces) {
    return lengthOf(pieces) + pieces.size();
  };
  std::uint64_t perFile = 0;
  for (const Stage& stage : stages) perFile += weightOf(piecesOf(stage, tuning_.piece));
  done_ = 0;
  total_ = perFile * n;
  std::uint64_t throughStage = 0;

  // Which of the live files must be read at this stage: those whose digest of it is not known.
  std::vector<std::size_t> unread;
  for (std::size_t s = 0; s < stages.size(); ++s) {
    const Stage& stage = stages[s];
    std::uint64_t liveNames = 0;
    for (const std::size_t file : live) liveNames += namesOf(file);
    if (liveNames < 2) break;
    const std::vector<ByteRange> pieces = piecesOf(stage, tuning_.piece);
    const auto knownAt = [&](std::size_t file) {
      return known != nullptr && (*known)[file].digests.size() > s;
    };
    unread.clear();
    for (const std::size_t file : live) {
      if (knownAt(file)) {
        done_ += weightOf(pieces);
      } else {
        unread.push_back(file);
      }
    }
    std::vector<PieceResult> read(unread.size() * pieces.size());
    const std::uint64_t bytes = unread.size() * lengthOf(stage);
    if (s == 0 && stages.size() == 1 && readsWhole(pieces, size, known)) {
      // Small files whole, several to a task: the reader may take a task's files in one go.
      const bool here = pool_.runsHere(unread.size(), bytes);
      const unsigned threads =
          wholeFileThreads_ == 0 ? pool_.threads() : std::min(wholeFileThreads_, pool_.threads());
      const std::size_t perTask = wholeFilesPerTask(size, unread.size(), here ? 1 : threads);
      pool_.runPlaced(
          here, (unread.size() + perTask - 1) / perTask,
          [&](std::size_t task) {
            const std::size_t from = task * perTask;
            const std::size_t files = std::min(perTask, unread.size() - from);
            if (stop.load()) {
              for (std::size_t k = from; k < from + files; ++k) read[k].outcome = Outcome::kStopped;
              return;
            }
            readWholeFiles(reader_, pathOf, &unread[from], files, size, &read[from],
                           anyText ? extras : nullptr);
            done_ += files * (size + 1);
          },
          whileWaiting, wholeFileThreads_);
    } else {
      pool_.run(
          read.size(), bytes,
          [&](std::size_t task) {
            const std::size_t file = unread[task / pieces.size()];
            const ByteRange& piece = pieces[task % pieces.size()];
            PieceResult& out = read[task];
            if (stop.load()) {
              out.outcome = Outcome::kStopped;
              return;
            }
            std::unique_ptr<ContentFile> opened = reader_.open(pathOf(file), size);
            if (!opened) {
              out.outcome = Outcome::kFailed;
            } else {
              const char* bytes = nullptr;
              out.outcome = digestPiece(*opened, piece, tuning_.chunk, stop, out.digest, &bytes);
              if (anyText && oneRead && out.outcome == Outcome::kRead && extras->wantText[file]) {
                out.text = extras->textOf(bytes, static_cast<std::size_t>(size));
              }
              if (known != nullptr && (*known)[file].check) {
                FileStatus now;
                out.changed = !opened->status(&now) || !sameListedState(now, (*known)[file].listed);
              }
            }
            done_ += piece.end - piece.begin + 1;
          },
          whileWaiting);
    }
    throughStage += weightOf(pieces);
    if (stop) {
      result.cancelled = true;
      return result;
    }

    // Split every class by the files' digests of this stage; a file's digest is that of its
    // pieces' digests in order.
    keyed.clear();
    std::size_t k = 0;
    for (const std::size_t file : live) {
      shared[file] = false;
      if (knownAt(file)) {
        const StageDigest& was = (*known)[file].digests[s];
        keyed.push_back({label[file], was.high, was.low, file});
        continue;
      }
      const PieceResult* first = &read[k++ * pieces.size()];
      XXH128_hash_t digest = first->digest;
      bool failed = false;
      bool resized = false;
      bool changed = false;
      for (std::size_t p = 0; p < pieces.size(); ++p) {
        failed = failed || first[p].outcome == Outcome::kFailed;
        resized = resized || first[p].outcome == Outcome::kResized;
        changed = changed || first[p].changed;
      }
      if (known != nullptr && changed) (*known)[file].steady = false;
      // A file that has grown or shrunk since it was listed has other content than any file
      // still of the group's size, whatever else its reads met.
      if (resized) {
        label[file] = nextLabel++;
        continue;
      }
      if (failed) {
        label[file] = kUnreadable;
        continue;
      }
      if (anyText) result.texts[file] = std::move(first->text);
      if (pieces.size() > 1) {
        std::vector<XXH128_hash_t> digests(pieces.size());
        for (std::size_t p = 0; p < pieces.size(); ++p) digests[p] = first[p].digest;
        digest = XXH3_128bits(digests.data(), digests.size() * sizeof(XXH128_hash_t));
      }
      if (known != nullptr) (*known)[file].digests.push_back({digest.high64, digest.low64});
      keyed.push_back({label[file], digest.high64, digest.low64, file});
    }
    // Files with equal class and digest end up side by side: each such stretch is a class.
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t from = 0; from < keyed.size();) {
      std::size_t to = from + 1;
      std::uint64_t names = namesOf(keyed[from].file);
      while (to < keyed.size() && keyed[to].sameClass(keyed[from]))
        names += namesOf(keyed[to++].file);
      const std::int32_t now = nextLabel++;
      for (std::size_t k = from; k < to; ++k) {
        label[keyed[k].file] = now;
        shared[keyed[k].file] = names >= 2;
      }
      from = to;
    }
    // Only files that still share their class with another are read further.
    std::erase_if(live, [&](std::size_t file) { return !shared[file]; });
    done_ = (n - live.size()) * perFile + live.size() * throughStage;
  }
  done_ = total_.load();

  // Number the classes from 0 in the order of their first files.
  std::vector<std::int32_t> number(static_cast<std::size_t>(nextLabel), kUnreadable);
  std::int32_t numbered = 0;
  for (std::int32_t& l : label) {
    if (l == kUnreadable) continue;
    std::int32_t& given = number[static_cast<std::size_t>(l)];
    if (given == kUnreadable) given = numbered++;
    l = given;
  }
  return result;
}

}  // namespace twinnow
