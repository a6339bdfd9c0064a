#include "engine/hexnote.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "core/dump/pair_spans.h"
#include "core/finder/string_shape.h"
#include "core/listing/json_lines_printer.h"
#include "core/listing/report_printer.h"
#include "core/listing/shape_survey.h"
#include "core/listing/string_report.h"
#include "engine/file_rewrite.h"
#include "engine/input_text.h"
#include "engine/listing_check.h"
#include "engine/listing_stream.h"
#include "engine/pipeline.h"
#include "engine/run_status.h"
#include "engine/string_stream.h"
#include "platform/file_io.h"
#include "platform/input_file.h"
#include "platform/text_source.h"

namespace hexnote {
namespace {

// The survey's walk, which it ends once it has seen what it looks at: a walk cut short must say
// why, and the survey's own run status, read no further, says so.
class SurveyWalk : public WalkReceiver {
 public:
  SurveyWalk(ShapeSurvey& survey, RunStatus& status) : survey_(survey), status_(status) {}
  bool begin() override { return survey_.begin(); }
  bool takesFound() const override { return survey_.takesFound(); }
  bool choosesReadings() const override { return survey_.choosesReadings(); }
  bool mayTake(const FoundString& string) const override { return survey_.mayTake(string); }
  bool needsPairs() const override { return survey_.needsPairs(); }
  std::vector<const StringShape*> shapes() const override { return survey_.shapes(); }
  bool take(const DumpWindow& window, std::uint64_t from, std::uint64_t to,
            const std::vector<FoundString>& found) override {
    if (survey_.take(window, from, to, found)) return true;
    status_.fail(Outcome::OutputError);
    return false;
  }
  bool finish() override { return survey_.finish(); }

 private:
  ShapeSurvey& survey_;
  RunStatus& status_;
};

// A sink that says why it refused a block: OutputError, with the system's reason when it has one.
BlockSink recording(const OutputSink& sink, RunStatus& status) {
  return [&sink, &status](std::string_view block) {
    if (sink(block)) return true;
    status.fail(Outcome::OutputError);
    return false;
  };
}

// The core's shapes of a query's.
std::vector<const StringShape*> coreShapes(const std::vector<Shape>& shapes) {
  std::vector<const StringShape*> core;
  core.reserve(shapes.size());
  for (const Shape shape : shapes) core.push_back(&shapeAt(shape.index()));
  return core;
}

// A caller's text, read through the function it gave.
class CallerText : public TextSource {
 public:
  explicit CallerText(ReadText read) : read_(std::move(read)) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    return read_(offset, buffer, size);
  }

 private:
  ReadText read_;
};

// Records as `sink` takes them; one it refuses is an OutputError, unless the run failed already.
class RecordingSink : public RecordSink {
 public:
  RecordingSink(RecordSink& sink, RunStatus& status) : sink_(sink), status_(status) {}
  bool head(const StringHead& string) override { return took(sink_.head(string)); }
  bool text(std::string_view piece) override { return took(sink_.text(piece)); }
  bool end() override { return took(sink_.end()); }
  bool finish() override { return took(sink_.finish()); }

 private:
  bool took(bool taken) {
    if (!taken) status_.fail(Outcome::OutputError);
    return taken;
  }
  RecordSink& sink_;
  RunStatus& status_;
};

BlockSink toDescriptor(int fd, RunStatus& status) {
  useBinaryMode(fd);  // the listing brings its own line ends
  return [fd, &status](std::string_view block) {
    if (status.failed()) return false;  // the last, empty block comes all the same
    const int error = writeAll(fd, block);
    if (error == 0) return true;
    status.fail(Outcome::OutputError, error);
    return false;
  };
}

}  // namespace

struct Dump::State {
  Tuning tuning;
  std::string path;                  // of a file opened by openFile
  InputFile file;                    // the file or standard input
  std::unique_ptr<TextSource> held;  // a caller's text
  TextSource* original = nullptr;    // the input's characters
  InputText input;                   // what the engine reads of them
  Result opened;
  DumpFacts facts;

  // Looks at what was opened, to be taken as `as` says.
  void inspect(ReadAs as) {
    try {
      if (as == ReadAs::Binary) {
        input.readRaw(*original);
      } else {
        opened = watched(
            explained(input.inspect(*original, as == ReadAs::DumpOrBinary, as != ReadAs::Loose)));
      }
      facts.binary = input.raw();
      // A file's bytes are as many as its size says.
      if (facts.binary && !path.empty()) facts.bytes = facts.textSize;
      if (const std::optional<Layout>& layout = input.layout()) {
        facts.layout = layout->describe();
        facts.firstOffset = layout->firstOffset;
      }
    } catch (const std::exception&) {
      opened = {Outcome::NoMemory};
    }
  }

  PipelineInput text(const Progress& progress) {
    PipelineInput text{TextReaders::of(input.text()), facts.textSize, facts.bytes, tuning,
                       progress};
    text.raw = input.raw();
    if (!input.decoded()) text.textEnd = facts.textSize;
    return text;
  }

  // The request's result, from its status; what a complete pass learnt goes to the facts.
  Result ended(const RunStatus& status, std::optional<std::uint64_t> bytes) {
    if (bytes && !status.failed()) facts.bytes = bytes;
    return watched(explained(status.result()));
  }

  // What came of reading a file that another program changed meanwhile: neither its old content
  // nor its new, whatever it seemed to be (a line that no longer fits its layout, a complete
  // report), unless it failed for a reason of its own (an output that went away).
  Result watched(Result result) {
    switch (result.outcome) {
      case Outcome::Done:
      case Outcome::ReadError:
      case Outcome::Differs:
      case Outcome::NotText:
      case Outcome::LayoutError:
        if (file.changed()) return {Outcome::Changed};
        return result;
      default:
        return result;
    }
  }

  // A failed read told as what it was: a line that does not fit the layout, or standard input
  // that could not be kept.
  Result explained(Result result) const {
    if (result.outcome == Outcome::ReadError && file.spoolFailed()) {
      result.outcome = Outcome::SpoolError;
      return result;
    }
    return input.explained(std::move(result));
  }

  Result listing(const BlockSink& out, RunStatus& status, const Progress& progress) {
    std::unique_ptr<WalkReceiver> receiver =
        makeListingReceiver(out, blockSizeFor(facts.textSize), status);
    const std::optional<std::uint64_t> bytes = runWalk(text(progress), *receiver, status);
    receiver.reset();  // its thread joined
    return ended(status, bytes);
  }

  // The query as it is run: with the shapes the dump's strings are found kept in, where it asks
  // for them (see ShapeSurvey). False when the dump could not be read for it.
  bool resolve(StringQuery& query, RunStatus& status) {
    if (!query.chooseShapes) return true;
    query.chooseShapes = false;
    facts.chosen.reset();
    RunStatus surveying(status.threads());
    ShapeSurvey survey(query.minCount);
    SurveyWalk walk(survey, surveying);
    runWalk(text({}), walk, surveying);
    if (!survey.stopped() && surveying.failed()) {
      status.fail(surveying.result());
      return false;
    }
    ShapeChoice choice;
    choice.chance = survey.chanceCredit();
    choice.ownTagChance = survey.ownTagChanceCredit();
    choice.looked = survey.looked();
    choice.whole = !survey.stopped();
    const ShapePreset* chosen = survey.chosen();
    double nextStrength = 0;
    for (const ShapeSurvey::Credit& credit : survey.credits()) {
      if (credit.preset == chosen) {
        choice.format = std::string(chosen->name);
        choice.strings = credit.strings;
      } else if (choice.next.empty() || credit.strength > nextStrength) {
        choice.next = std::string(credit.preset->name);
        choice.nextStrings = credit.strings;
        nextStrength = credit.strength;
      }
    }
    query.shapes.clear();
    if (chosen != nullptr) query.shapes = *shapesNamed(chosen->name, nullptr);
    choice.shapes = query.shapes;
    facts.chosen = std::move(choice);
    return true;
  }

  // The strings of the query, to `sink`.
  Result strings(StringQuery query, RecordSink& sink, RunStatus& status, const Progress& progress) {
    if (!resolve(query, status)) return ended(status, std::nullopt);
    RecordingSink recorded(sink, status);
    if (query.shapes.empty()) {  // none chosen: nothing to walk for
      if (!recorded.finish()) return ended(status, std::nullopt);
      facts.strings = 0;
      return ended(status, facts.bytes);
    }
    StringReport report(recorded, query.minCount, facts.firstOffset, coreShapes(query.shapes));
    if (query.scores || query.form != ReportForm::Lines || query.minScore > 0) {
      report.scoreStrings(query.minScore);
    }
    const std::optional<std::uint64_t> bytes = runWalk(text(progress), report, status);
    if (!status.failed()) facts.strings = report.reported();
    return ended(status, bytes);
  }

  // Their report's lines, to `out`.
  Result strings(StringQuery query, const BlockSink& out, RunStatus& status,
                 const Progress& progress) {
    if (!resolve(query, status)) return ended(status, std::nullopt);
    if (query.form == ReportForm::JsonLines) {
      JsonLinesInput read;
      read.binary = facts.binary;
      read.layout = facts.layout;
      read.firstOffset = facts.firstOffset;
      read.minCount = query.minCount;
      for (const Shape shape : query.shapes) read.shapes.push_back(shape.name());
      if (facts.chosen) {
        read.chosen = true;
        read.format = facts.chosen->format;
      }
      JsonLinesPrinter printer(out, blockSizeFor(facts.textSize), std::move(read));
      return strings(query, printer, status, progress);
    }
    ReportPrinter printer(out, blockSizeFor(facts.textSize), query.form == ReportForm::ScoredLines);
    return strings(query, printer, status, progress);
  }
};

namespace {

// The result of a Dump that had no memory to open with, and its facts.
const Result& noMemory() {
  static const Result failed(Outcome::NoMemory);
  return failed;
}

}  // namespace

bool askForShapes(std::string_view names, StringQuery& query, std::string& why) {
  constexpr std::string_view kAuto = "auto";
  if (names == kAuto) {
    query.chooseShapes = true;
    return true;
  }
  std::string bad;
  std::optional<std::vector<Shape>> shapes = shapesNamed(names, &bad);
  if (!shapes) {
    why = bad == kAuto ? "auto stands alone, not in a list" : "no shape is named '" + bad + "'";
    return false;
  }
  query.chooseShapes = false;
  query.shapes = std::move(*shapes);
  return true;
}

std::vector<BytePlace> bytePlaces(std::string_view line) {
  const std::vector<PairSpan> spans = pairSpans(line);
  std::vector<BytePlace> places;
  places.reserve(spans.size());
  for (const PairSpan& span : spans) places.push_back({span.first, span.end});
  return places;
}

Dump::Dump(std::unique_ptr<State> state) : state_(std::move(state)) {}
Dump::Dump(Dump&&) noexcept = default;
Dump& Dump::operator=(Dump&&) noexcept = default;
Dump::~Dump() = default;

template <typename Open>
Dump Dump::made(const Tuning& tuning, const Open& open) {
  try {
    auto state = std::make_unique<State>();
    state->tuning = tuning;
    open(*state);
    return Dump(std::move(state));
  } catch (const std::exception&) {
    return Dump(nullptr);
  }
}

Dump Dump::openFile(const std::string& path, ReadAs as, const Tuning& tuning) {
  return made(tuning, [&path, as](State& state) {
    state.path = path;
    if (!state.file.open(path)) {
      state.opened = {Outcome::CannotOpen, state.file.openError()};
      return;
    }
    state.original = &state.file.text();
    state.facts.textSize = state.file.size();
    state.inspect(as);
  });
}

Dump Dump::openStandardInput(ReadAs as, const Tuning& tuning) {
  return made(tuning, [as](State& state) {
    if (!state.file.openStandardInput()) {
      state.opened = {Outcome::SpoolError, state.file.openError()};
      return;
    }
    state.original = &state.file.text();
    state.inspect(as);
  });
}

Dump Dump::ofText(ReadText read, std::uint64_t textSize, ReadAs as, const Tuning& tuning) {
  return made(tuning, [&read, textSize, as](State& state) {
    state.held = std::make_unique<CallerText>(std::move(read));
    state.original = state.held.get();
    state.facts.textSize = textSize;
    state.inspect(as);
  });
}

namespace {

// Characters in the caller's memory.
class MemoryText : public TextSource {
 public:
  explicit MemoryText(std::string_view data) : data_(data) {}
  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= data_.size()) return 0;
    const std::size_t n =
        std::min<std::size_t>(size, data_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, data_.data() + offset, n);
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string_view data_;
};

}  // namespace

Dump Dump::ofMemory(std::string_view data, ReadAs as, const Tuning& tuning) {
  return made(tuning, [data, as](State& state) {
    state.held = std::make_unique<MemoryText>(data);
    state.original = state.held.get();
    state.facts.textSize = data.size();
    state.inspect(as);
    if (state.facts.binary) state.facts.bytes = data.size();
  });
}

const Result& Dump::opened() const { return state_ ? state_->opened : noMemory(); }

const DumpFacts& Dump::facts() const {
  static const DumpFacts none;
  return state_ ? state_->facts : none;
}

namespace {

// A request's result; running out of memory anywhere in it is a result too.
template <typename Request>
Result guarded(const Request& request) {
  try {
    return request();
  } catch (const std::exception&) {
    return Result(Outcome::NoMemory);
  }
}

}  // namespace

Result Dump::listing(const OutputSink& sink, const Progress& progress) {
  if (!opened().ok()) return opened();
  return guarded([&] {
    RunStatus status(state_->tuning.threads);
    return state_->listing(recording(sink, status), status, progress);
  });
}

Result Dump::listingTo(int fd, const Progress& progress) {
  if (!opened().ok()) return opened();
  return guarded([&] {
    RunStatus status(state_->tuning.threads);
    return state_->listing(toDescriptor(fd, status), status, progress);
  });
}

Result Dump::strings(const StringQuery& query, const OutputSink& sink, const Progress& progress) {
  if (!opened().ok()) return opened();
  return guarded([&] {
    RunStatus status(state_->tuning.threads);
    return state_->strings(query, recording(sink, status), status, progress);
  });
}

Result Dump::stringsTo(const StringQuery& query, int fd, const Progress& progress) {
  if (!opened().ok()) return opened();
  return guarded([&] {
    RunStatus status(state_->tuning.threads);
    return state_->strings(query, toDescriptor(fd, status), status, progress);
  });
}

template <typename Stream, typename Start>
Stream Dump::streamed(const Start& start) {
  using Run = typename Stream::Run;
  try {
    if (!opened().ok()) return Stream(std::make_unique<Run>(opened()));
    auto run = std::make_unique<Run>();
    if (!start(*run, state_.get()))  // the state stays where it is when the Dump moves
      run = std::make_unique<Run>(Result(Outcome::NoMemory));  // no thread
    return Stream(std::move(run));
  } catch (const std::exception&) {  // no memory
    try {
      return Stream(std::make_unique<Run>(Result(Outcome::NoMemory)));
    } catch (const std::exception&) {
      return Stream(nullptr);
    }
  }
}

StringStream Dump::streamStrings(const StringQuery& query) {
  return streamed<StringStream>([&query](StringStream::Run& run, State* state) {
    return run.start([state, query](RecordSink& sink) {
      return guarded([&] {
        RunStatus status(state->tuning.threads);
        return state->strings(query, sink, status, {});
      });
    });
  });
}

ListingStream Dump::streamListing() {
  return streamed<ListingStream>([](ListingStream::Run& run, State* state) {
    WorkQueue<std::string>& spares = run.spares;
    return run.blocks.start([state, &spares](WorkQueue<std::string>& queue) {
      return guarded([&] {
        RunStatus status(state->tuning.threads);
        const OutputSink copied = [&queue, &spares](std::string_view block) {
          if (block.empty()) return true;
          std::string copy = spares.tryPop().value_or(std::string());
          copy.assign(block);
          return queue.push(std::move(copy));
        };
        return state->listing(recording(copied, status), status, {});
      });
    });
  });
}

Result Dump::chooseShapes(std::uint32_t minCount, ShapeChoice& choice) {
  if (!opened().ok()) return opened();
  return guarded([&] {
    RunStatus status(state_->tuning.threads);
    StringQuery query;
    query.minCount = minCount;
    query.chooseShapes = true;
    if (!state_->resolve(query, status)) return state_->ended(status, std::nullopt);
    choice = *state_->facts.chosen;
    return state_->ended(status, state_->facts.bytes);
  });
}

std::string ShapeChoice::why() const {
  const std::uint64_t mebibyte = std::uint64_t{1} << 20;
  const std::string bytes = looked >= mebibyte
                                ? std::to_string(looked / mebibyte) + "." +
                                      std::to_string(looked % mebibyte * 10 / mebibyte) + " MiB"
                                : std::to_string(looked) + " bytes";
  const std::string evidence = " scoring 60 or more right behind its tags in " +
                               std::string(whole ? "its " : "its first ") + bytes +
                               " (chance gives " + std::to_string(chance) + ", or " +
                               std::to_string(ownTagChance) + " whose counts are their own tags)";
  if (format.empty()) {
    return "no format's strings found: " + next + " has most, " + std::to_string(nextStrings) +
           (nextStrings == 1 ? " string" : " strings") + evidence;
  }
  std::string names;
  for (const Shape shape : shapes) names += (names.empty() ? "" : ",") + shape.name();
  return format + " (" + names + "), for " + std::to_string(strings) + " strings" + evidence +
         "; next " + next + ", " + std::to_string(nextStrings);
}

Result Dump::check(const Progress& progress) {
  if (!opened().ok()) return opened();
  if (state_->facts.binary) return {Outcome::NotText};
  return guarded([&] {
    RunStatus status(state_->tuning.threads);
    checkListing(state_->text(progress), *state_->original, status);
    return state_->watched(state_->explained(status.result()));
  });
}

Result Dump::rewrite(const Progress& progress) {
  if (!opened().ok()) return opened();
  if (state_->path.empty()) return {Outcome::CannotOpen};  // not a file: nothing to rewrite
  if (state_->facts.binary) return {Outcome::NotText};
  return guarded([&] {
    RunStatus status(state_->tuning.threads);
    rewriteFile(state_->path, state_->file, state_->text(progress), status);
    // Once done, the file is the listing, whatever comes to the old one now.
    const Result result = state_->explained(status.result());
    return result.ok() ? result : state_->watched(result);
  });
}

}  // namespace hexnote
