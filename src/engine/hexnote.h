// The engine's front door: everything the command line, the page and other languages' bindings ask
// of hexnote goes through a Dump, opened on where the dump comes from, and then asked for what is
// wanted of it. A front end never inspects, decodes, switches on what a text is, or counts.
//
//   Dump dump = Dump::openFile("save.txt");       // or openStandardInput(), ofText(), ofMemory()
//   if (!dump.opened().ok()) ...                             // cannot open, binary, bad layout
//   Result done = dump.listing(sink);                        // the listing, block by block
//   Result done = dump.strings(query, sink);                 // the report of the strings
//   StringStream each = dump.streamStrings(query);           // or the strings one at a time
//   Result done = dump.check();                              // Done, or Differs
//   Result done = dump.rewrite();                            // the file replaced by its listing
//   dump.facts()                                             // what was learnt on the way
//
// Each request reads the dump from its start again, streaming, in bounded memory, and ends in one
// Result: every thread it starts is joined by then, and running out of memory or threads is a
// Result or only slower, never an exception.
//
// This header and the few it includes (the result, the shapes, the string record, the tuning) are
// the whole of what a front end sees of the engine: they hold nothing of its insides.
#ifndef HEXNOTE_ENGINE_HEXNOTE_H_
#define HEXNOTE_ENGINE_HEXNOTE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_result.h"
#include "engine/shapes.h"
#include "engine/string_record.h"
#include "engine/tuning.h"

namespace hexnote {

// How an input is taken.
enum class ReadAs {
  Dump,          // a text hex dump, in a tool's layout or loose; binary data (a NUL byte in its
                 // first 64 KiB) is refused
  DumpOrBinary,  // as Dump, but binary data is read as its bytes, numbered from the file's start
  Loose,         // a text hex dump by the loose rules, whatever layout it seems to be in; binary
                 // data is refused
  Binary,        // the bytes themselves, whatever they are
};

// The shapes a report found the dump's strings kept in, from its first bytes (see
// core/listing/shape_survey.h): a format's preset, chosen for the strings that score well right
// behind what the format puts before a count (a tag, a key), or none where no format has more of
// them than chance gives in as many bytes.
struct ShapeChoice {
  std::string format;         // the preset's name ("java", "pyc", ...); empty when none was chosen
  std::vector<Shape> shapes;  // its shapes, those the report searched; none when none was chosen
  std::uint64_t strings = 0;  // strings that credit it
  std::string next;  // the strongest preset after it (or the strongest, when none was chosen)
  std::uint64_t nextStrings = 0;
  // The credit chance gives to strings behind a tag, and to those whose counts are their own
  // tags (MessagePack's fixstrs, CBOR's texts): a format needs more of either.
  std::uint64_t chance = 0;
  std::uint64_t ownTagChance = 0;
  std::uint64_t looked = 0;  // the bytes looked at, from the first
  bool whole = false;        // those were all the dump's bytes

  // What was chosen and why, in a sentence: "java (u16be:utf8), for 86 strings scoring 60 or
  // more right behind its tags in its 5950 bytes (chance gives 1, or 2 whose counts are their own
  // tags); next nbt, 0".
  std::string why() const;
};

// What the input turned out to be, and what the requests learnt of it.
struct DumpFacts {
  bool binary = false;                 // read as the bytes themselves, not a text of them
  std::string layout;                  // the tool whose layout the text is in; empty when loose
  std::uint64_t firstOffset = 0;       // the offset the dump gives its first byte (xxd -s)
  std::uint64_t textSize = 0;          // characters of input; 0 when not known ahead
  std::optional<std::uint64_t> bytes;  // how many bytes the dump has, once known
  std::uint64_t strings = 0;           // how many the last report of the strings listed
  // What the last report that asked for the shapes to be chosen chose (StringQuery::chooseShapes).
  std::optional<ShapeChoice> chosen;
};

// How a report of the strings is written: as lines for people and line tools, as those lines with
// each string's score and reasons before its text (see core/listing/report_printer.h; the page's
// table), or as JSON Lines for programs (see core/listing/json_lines_printer.h), the same strings
// in the same order.
enum class ReportForm { Lines, ScoredLines, JsonLines };

// Which strings a report lists, and how.
struct StringQuery {
  std::uint32_t minCount = 4;  // the fewest characters
  // The shapes searched, in the order two strings that start at one byte are listed.
  std::vector<Shape> shapes = defaultShapes();
  ReportForm form = ReportForm::Lines;
  // The lowest score a string listed may have, from 0 to 100 (see core/finder/string_score.h):
  // 0 lists every string. JSON Lines give each string's score and its reasons.
  std::uint8_t minScore = 0;
  // Whether each string is scored: JSON Lines and a minScore above 0 score them anyway. A
  // StringStream's records then carry their scores and reasons.
  bool scores = false;
  // Whether the shapes searched are those found the dump's (see ShapeChoice), not `shapes`: the
  // dump's first bytes are read once more for it. The choice goes to the facts.
  bool chooseShapes = false;
};

// Sets `query` to search what a --shape text asks for: the shapes of a comma-separated list of
// names (see shapesNamed), or, alone, "auto" (chooseShapes). False when it asks for nothing, with
// `why` the reason, in the words every front end shows: "no shape is named 'x'", or "auto stands
// alone, not in a list".
bool askForShapes(std::string_view names, StringQuery& query, std::string& why);

// Takes each block of text a request makes, in order, and says whether it took it; a block stays
// valid until the next call. The last call has an empty block.
using OutputSink = std::function<bool(std::string_view block)>;

// Told now and then how much of the input's text has been read, and how much there is (0 when not
// known).
using Progress = std::function<void(std::uint64_t textRead, std::uint64_t textSize)>;

// Reads up to `size` characters of a caller's text from `offset` into `buffer`: how many it read,
// 0 at the end of the text, -1 when the read failed. The engine's threads may call it at once.
using ReadText = std::function<std::int64_t(std::uint64_t offset, char* buffer, std::size_t size)>;

// Where a byte that a line of text shows stands in the line, as the input rules read it: the index
// of its pair's first character and one past its last (characters the rules drop, such as a
// blank, may stand between the two). A page that shows a listing numbers its lines by how many
// bytes each shows, and marks a string's bytes where they are.
struct BytePlace {
  std::size_t first = 0;
  std::size_t end = 0;
};

// The bytes of one line, without its line feed, in order.
std::vector<BytePlace> bytePlaces(std::string_view line);

class StringStream;
class ListingStream;

class Dump {
 public:
  // The regular file at `path`, read through the one descriptor opened now (never by its name
  // again): a folder, a pipe or a device is refused at once.
  static Dump openFile(const std::string& path, ReadAs as = ReadAs::Dump,
                       const Tuning& tuning = {});
  // Standard input, kept as it comes in an unnamed temporary file, so that it can be read again.
  static Dump openStandardInput(ReadAs as = ReadAs::Dump, const Tuning& tuning = {});
  // A text of `textSize` characters held by the caller (the page's input), read through `read`.
  static Dump ofText(ReadText read, std::uint64_t textSize, ReadAs as = ReadAs::Dump,
                     const Tuning& tuning = {});
  // Characters the caller holds in memory, which must stay there, unchanged, while the Dump lives:
  // a text, or with ReadAs::Binary the bytes themselves.
  static Dump ofMemory(std::string_view data, ReadAs as = ReadAs::Dump, const Tuning& tuning = {});

  Dump(Dump&&) noexcept;
  Dump& operator=(Dump&&) noexcept;
  ~Dump();

  // How the opening went: Done, or CannotOpen, NotText, LayoutError, ReadError, NoMemory. The
  // requests below fail the same way when it failed.
  const Result& opened() const;
  const DumpFacts& facts() const;

  // The listing, to `sink`.
  Result listing(const OutputSink& sink, const Progress& progress = {});
  // The listing, to the open descriptor `fd` (standard output, say), byte for byte; an
  // OutputError says why a write failed, a closed pipe as EPIPE.
  Result listingTo(int fd, const Progress& progress = {});
  // The report of the strings (see core/listing/string_report.h), to `sink`.
  Result strings(const StringQuery& query, const OutputSink& sink, const Progress& progress = {});
  Result stringsTo(const StringQuery& query, int fd, const Progress& progress = {});
  // The strings of the report one at a time, as the caller takes them (see StringStream). The
  // Dump must outlive the stream, and make no other request while it runs.
  StringStream streamStrings(const StringQuery& query);
  // The listing a block at a time, as the caller takes them (see ListingStream); the same terms.
  ListingStream streamListing();
  // The shapes the dump's strings are kept in, as a report that asks for them to be chosen
  // chooses them (StringQuery::chooseShapes): reads the dump's first bytes only.
  Result chooseShapes(std::uint32_t minCount, ShapeChoice& choice);
  // Whether the dump is its own listing already: Done, or Differs (found at the first character
  // that differs). Binary data is never a listing: NotText.
  Result check(const Progress& progress = {});
  // Replaces the file by its listing, so that it holds either its old content or the complete
  // listing, never a mix or a stump: a text opened by openFile only (binary data: NotText).
  Result rewrite(const Progress& progress = {});

 private:
  struct State;
  explicit Dump(std::unique_ptr<State> state);
  // A Dump opened by `open`, or, out of memory, one whose every request says so.
  template <typename Open>
  static Dump made(const Tuning& tuning, const Open& open);
  // A stream whose run `start` started, or one that ended at once saying why it could not start.
  template <typename Stream, typename Start>
  Stream streamed(const Start& start);

  std::unique_ptr<State> state_;  // null when there was no memory to open with
};

// The strings of a dump as the caller asks for them: the report runs on a thread of its own, a
// bounded number of strings ahead of the caller, so that a dump of any size is gone through in the
// engine's bounded memory; closing the stream, or dropping it, stops the work and joins the thread.
class StringStream {
 public:
  StringStream(StringStream&&) noexcept;
  StringStream& operator=(StringStream&&) noexcept;
  ~StringStream();

  // Waits for the next string: false at the end of the report, or once it failed or was closed;
  // result() then tells which.
  bool next(StringRecord& found);
  // How many strings next() gives without waiting: those already handed over.
  std::size_t ready() const;
  // How the report ended: Done once it was read to its end; the failure otherwise. REQUIRES:
  // next() gave false
  Result result() const;
  // Stops the report where it is, and waits for its thread.
  void close();

 private:
  friend class Dump;
  struct Run;
  explicit StringStream(std::unique_ptr<Run> run);
  std::unique_ptr<Run> run_;
};

// The listing of a dump as the caller asks for it, a block at a time: the listing is made on the
// engine's threads, a few blocks ahead of the caller, so that the caller's own work on a block (a
// write to a file of its own) goes on beside the making of the next, in bounded memory; closing
// the stream, or dropping it, stops the work and joins the threads.
class ListingStream {
 public:
  ListingStream(ListingStream&&) noexcept;
  ListingStream& operator=(ListingStream&&) noexcept;
  ~ListingStream();

  // Waits for the next block of the listing, never empty: false at the end of the listing, or once
  // it failed or was closed; result() then tells which.
  bool next(std::string& block);
  // How the listing ended: Done once it was read to its end; the failure otherwise. REQUIRES:
  // next() gave false
  Result result() const;
  // Stops the listing where it is, and waits for its threads.
  void close();

 private:
  friend class Dump;
  struct Run;
  explicit ListingStream(std::unique_ptr<Run> run);
  std::unique_ptr<Run> run_;
};

}  // namespace hexnote

#endif  // HEXNOTE_ENGINE_HEXNOTE_H_
