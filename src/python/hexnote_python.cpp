// The Python module `hexnote`: the bindings of the engine's front door, and nothing beside them.
// What an argument means is told by its type: an object with the buffer protocol is binary data, a
// str is the text of a dump, an os.PathLike is a file read as the command line reads it. The GIL is
// released while the engine works; every failure is an exception, never a crash.
#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/hexnote.h"

#ifndef HEXNOTE_VERSION
#define HEXNOTE_VERSION "unknown"
#endif

namespace py = pybind11;

namespace hexnote {
namespace {

// The module's exception classes and the String record type, made once when it is imported and
// kept for the life of the process (the interpreter may be finalised before statics are).
struct Types {
  PyObject* error = nullptr;
  PyObject* notADump = nullptr;
  PyObject* layoutError = nullptr;
  PyObject* fileChanged = nullptr;
  PyObject* string = nullptr;
  PyObject* choice = nullptr;          // what choose_shapes() returns
  std::vector<PyObject*> shapeNames;   // by the shape's index: one str each, shared by every String
  std::vector<PyObject*> reasonNames;  // by the reason's bit: one str each, shared likewise
  PyObject* scoreKey = nullptr;        // the names of a String's attributes beyond its fields
  PyObject* reasonsKey = nullptr;
};
Types& types() {
  static Types made;
  return made;
}

// The name of `shape`, as a str. REQUIRES: the GIL is held
py::object shapeName(Shape shape) {
  return py::reinterpret_borrow<py::object>(types().shapeNames.at(shape.index()));
}

// Where a request's input comes from, kept alive as long as the request needs it. Made and
// destroyed with the GIL held.
class Source {
 public:
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() { release(); }

  // Gives the caller's buffer back (a mapping may be closed, a bytearray resized), once the engine
  // reads it no more.
  void release() {
    if (view_) PyBuffer_Release(&*view_);
    view_.reset();
    data_ = {};
  }

  // The source as its type tells: binary data, the text of a dump, or a file (`files` says how a
  // file is read; a str names a file when `textIsPath`).
  static std::unique_ptr<Source> of(const py::handle& object, ReadAs files, bool textIsPath) {
    auto source = std::unique_ptr<Source>(new Source(object));
    PyObject* raw = object.ptr();
    // bytes, bytearray, memoryview, mmap, array.array, numpy arrays: their bytes, as they lie in
    // memory (held exported meanwhile, so that nobody resizes or closes them under the engine).
    if (!textIsPath && PyObject_CheckBuffer(raw)) {
      Py_buffer view;
      if (PyObject_GetBuffer(raw, &view, PyBUF_SIMPLE) != 0) throw py::error_already_set();
      source->view_ = view;
      source->data_ =
          std::string_view(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
      source->as_ = ReadAs::Binary;
      source->name_ = "<" + std::string(Py_TYPE(raw)->tp_name) + ">";
      return source;
    }
    if (!textIsPath && PyUnicode_Check(raw)) {
      Py_ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(raw, &size);  // kept by the str
      if (text == nullptr) throw py::error_already_set();
      source->data_ = std::string_view(text, static_cast<std::size_t>(size));
      // One line that names a file is far more likely meant as that file than as a dump: say so,
      // rather than read its name's letters as pairs.
      constexpr std::size_t kLongestName = 4096;
      if (source->data_.size() <= kLongestName &&
          source->data_.find('\n') == std::string_view::npos &&
          py::module_::import("os").attr("path").attr("isfile")(object).cast<bool>()) {
        const std::string shown = py::repr(object).cast<std::string>();
        throw py::value_error(shown + " names a file, and a str is the text of a dump: pass " +
                              "pathlib.Path(" + shown + ") to read the file");
      }
      source->as_ = ReadAs::Dump;
      source->name_ = "<str>";
      return source;
    }
    const py::module_ os = py::module_::import("os");
    if (!PyUnicode_Check(raw) && !PyBytes_Check(raw) &&
        !py::isinstance(object, os.attr("PathLike"))) {
      throw py::type_error(
          textIsPath ? "expected a path: a str or an os.PathLike, not " +
                           std::string(Py_TYPE(raw)->tp_name)
                     : "expected binary data (an object with the buffer protocol), a str holding "
                       "a dump, or an os.PathLike, not " +
                           std::string(Py_TYPE(raw)->tp_name));
    }
    const py::bytes path = os.attr("fsencode")(object);
    source->path_ = std::string(path);
    // The system would read the name only up to it, and reach another file.
    if (source->path_->find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    source->name_ = py::str(os.attr("fsdecode")(object));
    source->as_ = files;
    return source;
  }

  // Opens the dump, the GIL released meanwhile.
  Dump open() const {
    const py::gil_scoped_release release;
    return path_ ? Dump::openFile(*path_, as_) : Dump::ofMemory(data_, as_);
  }

  bool isFile() const { return path_.has_value(); }
  const std::string& name() const { return name_; }
  // The path as Python gave it, for an OSError's filename.
  const py::object& object() const { return object_; }

 private:
  explicit Source(const py::handle& object) : object_(py::reinterpret_borrow<py::object>(object)) {}

  py::object object_;  // keeps a str's text and a buffer's object alive
  std::optional<Py_buffer> view_;
  std::string_view data_;
  std::optional<std::string> path_;
  std::string name_;
  ReadAs as_ = ReadAs::Dump;
};

// Raises the exception that tells how a request failed. REQUIRES: the GIL is held
[[noreturn]] void raiseFor(const Result& result, const Source& source) {
  const std::string& name = source.name();
  const ResultText text = describe(result);
  switch (result.outcome) {
    case Outcome::NoMemory:
      throw std::bad_alloc();  // MemoryError
    case Outcome::NotText:
      PyErr_SetString(types().notADump, (name + ": " + text.sentence).c_str());
      break;
    case Outcome::Changed:
      PyErr_SetString(types().fileChanged, (name + ": " + text.sentence).c_str());
      break;
    case Outcome::LayoutError: {
      py::object error =
          py::reinterpret_borrow<py::object>(types().layoutError)(name + ": " + text.reason);
      error.attr("line") = result.line;
      error.attr("reason") = result.reason;
      PyErr_SetObject(types().layoutError, error.ptr());
      break;
    }
    case Outcome::CannotOpen:
    case Outcome::ReadError:
    case Outcome::SpoolError:
    case Outcome::WriteError:
    case Outcome::OutputError:
    case Outcome::Differs:
    case Outcome::Done:
      if (result.error > 0) {
        // OSError makes the subclass the number calls for (FileNotFoundError, ...).
        const py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(
            result.error, std::strerror(result.error),
            source.isFile() ? source.object() : py::none());
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
      } else {
        PyErr_SetString(types().error, (name + ": " + text.reason).c_str());
      }
      break;
  }
  throw py::error_already_set();
}

Dump opened(const Source& source) {
  Dump dump = source.open();
  if (!dump.opened().ok()) raiseFor(dump.opened(), source);
  return dump;
}

// The value of an int argument called `name`, from `least` to `most`; TypeError or ValueError
// otherwise.
long long wholeNumber(const py::object& value, const char* name, long long least, long long most) {
  if (!PyLong_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an int, not " +
                         std::string(Py_TYPE(value.ptr())->tp_name));
  }
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0 || number < least || number > most) {
    throw py::value_error(std::string(name) + " must be a whole number from " +
                          std::to_string(least) + " to " + std::to_string(most));
  }
  return number;
}

// The query `min`, `shape` and `min_score` ask for; every string is scored.
StringQuery queryOf(const py::object& min, const py::object& shape, const py::object& minScore) {
  StringQuery query;
  query.scores = true;
  query.minScore = static_cast<std::uint8_t>(wholeNumber(minScore, "min_score", 0, 100));
  query.minCount = static_cast<std::uint32_t>(wholeNumber(min, "min", 1, 4294967295LL));
  std::string names;
  if (py::isinstance<py::str>(shape)) {
    names = shape.cast<std::string>();
  } else {
    for (const py::handle name : shape) {
      if (!names.empty()) names += ',';
      names += py::str(name).cast<std::string>();
    }
  }
  std::string why;
  if (!askForShapes(names, query, why)) throw py::value_error(why);
  return query;
}

// A String of the record, made as the tuple type makes instances of its subclasses: the record
// type's own constructor is Python code, and would cost more than finding the string did.
// REQUIRES: the GIL is held
py::object recordOf(const StringRecord& string) {
  py::object items[4] = {
      py::reinterpret_steal<py::object>(PyLong_FromUnsignedLongLong(string.offset)),
      shapeName(string.shape),
      py::reinterpret_steal<py::object>(PyLong_FromUnsignedLongLong(string.count)),
      py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
          string.text.data(), static_cast<Py_ssize_t>(string.text.size()), "strict"))};
  for (const py::object& item : items) {
    if (!item) throw py::error_already_set();
  }
  auto* type = reinterpret_cast<PyTypeObject*>(types().string);
  auto record = py::reinterpret_steal<py::object>(type->tp_alloc(type, 4));
  if (!record) throw py::error_already_set();
  for (Py_ssize_t i = 0; i < 4; ++i) PyTuple_SET_ITEM(record.ptr(), i, items[i].release().ptr());
  // The score and its reasons are attributes beside the tuple's four fields, so that callers who
  // unpack or compare a String as four values go on doing so.
  auto score = py::reinterpret_steal<py::object>(PyLong_FromLong(string.score));
  PyObject* named[16];
  Py_ssize_t given = 0;
  for (std::size_t bit = 0; bit < types().reasonNames.size() && given < 16; ++bit) {
    if ((string.reasons >> bit & 1u) != 0) named[given++] = types().reasonNames[bit];
  }
  auto reasons = py::reinterpret_steal<py::object>(PyTuple_New(given));
  if (!score || !reasons) throw py::error_already_set();
  for (Py_ssize_t k = 0; k < given; ++k) {
    Py_INCREF(named[k]);
    PyTuple_SET_ITEM(reasons.ptr(), k, named[k]);
  }
  if (PyObject_SetAttr(record.ptr(), types().scoreKey, score.ptr()) != 0 ||
      PyObject_SetAttr(record.ptr(), types().reasonsKey, reasons.ptr()) != 0) {
    throw py::error_already_set();
  }
  return record;
}

// The strings of a dump, as they are asked for.
class StringIterator {
 public:
  StringIterator(std::unique_ptr<Source> source, const StringQuery& query)
      : source_(std::move(source)),
        dump_(std::make_unique<Dump>(opened(*source_))),
        stream_(dump_->streamStrings(query)) {}
  StringIterator(const StringIterator&) = delete;
  StringIterator& operator=(const StringIterator&) = delete;
  ~StringIterator() { close(); }

  py::object next() {
    StringRecord string;
    bool got = false;
    // A string already handed over is taken with the GIL held: releasing and taking it again
    // for each would cost more than the rest of the work on it.
    std::unique_lock<std::mutex> taking(busy_, std::try_to_lock);
    if (taking.owns_lock() && stream_.ready() > 0) {
      got = stream_.next(string);
      taking.unlock();
    } else {
      if (taking.owns_lock()) taking.unlock();
      const py::gil_scoped_release release;
      const std::lock_guard<std::mutex> lock(busy_);
      got = stream_.next(string);
    }
    if (!got) {
      const Result result = stream_.result();
      if (!result.ok() && !closed_) raiseFor(result, *source_);
      throw py::stop_iteration();
    }
    return recordOf(string);
  }

  void close() {
    closed_ = true;
    {
      const py::gil_scoped_release release;
      const std::lock_guard<std::mutex> lock(busy_);
      stream_.close();  // its thread joined: nothing reads the source now
    }
    source_->release();
  }

 private:
  std::unique_ptr<Source> source_;
  std::unique_ptr<Dump> dump_;  // before the stream, which it outlives
  StringStream stream_;
  std::mutex busy_;  // one thread of the caller's at a time in the stream
  bool closed_ = false;
};

py::str listing(const py::object& source) {
  const std::unique_ptr<Source> input = Source::of(source, ReadAs::DumpOrBinary, false);
  Dump dump = opened(*input);
  std::string text;
  Result result;
  {
    const py::gil_scoped_release release;
    result = dump.listing([&text](std::string_view block) {
      text.append(block);
      return true;
    });
  }
  if (!result.ok()) raiseFor(result, *input);
  return py::str(text);
}

// Writes `block` to a binary file object whole: a raw file may take part of what it is given. A
// copy goes, as bytes: a file may keep what it is given (a view of the engine's block, even
// released, could outlive the block through a slice of it). REQUIRES: the GIL is held
void writeWhole(const py::object& write, std::string_view block) {
  while (!block.empty()) {
    const py::object written = write(py::bytes(block.data(), block.size()));
    if (written.is_none()) {
      // A raw file that would block: nothing taken, and nothing to wait on here.
      PyErr_SetObject(PyExc_BlockingIOError,
                      py::reinterpret_borrow<py::object>(PyExc_BlockingIOError)(
                          EAGAIN, "the file took none of the listing's bytes")
                          .ptr());
      throw py::error_already_set();
    }
    if (!PyLong_Check(written.ptr())) return;  // a writer that says nothing of it took it all
    const long long taken = PyLong_AsLongLong(written.ptr());
    if (taken == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (taken <= 0 || static_cast<unsigned long long>(taken) > block.size()) {
      PyErr_SetString(PyExc_ValueError, ("the file's write() returned " + std::to_string(taken) +
                                         " for " + std::to_string(block.size()) + " bytes")
                                            .c_str());
      throw py::error_already_set();
    }
    block.remove_prefix(static_cast<std::size_t>(taken));
  }
}

void writeListing(const py::object& source, const py::object& file) {
  const std::unique_ptr<Source> input = Source::of(source, ReadAs::DumpOrBinary, false);
  Dump dump = opened(*input);
  const bool text = py::isinstance(file, py::module_::import("io").attr("TextIOBase"));
  const py::object write = file.attr("write");
  // The listing is made on the engine's threads while this one writes the block before: each
  // write here, the GIL held, goes on beside the making of the next.
  std::optional<ListingStream> stream;
  std::string block;
  for (;;) {
    bool got = false;
    {
      const py::gil_scoped_release release;
      if (!stream) stream.emplace(dump.streamListing());
      got = stream->next(block);
    }
    if (!got) break;
    if (text) {
      write(py::str(block));
    } else {
      writeWhole(write, block);
    }
    // Ctrl-C stops a long listing between two blocks, as it would a loop of the caller's own.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  const Result result = stream->result();
  if (!result.ok()) raiseFor(result, *input);
}

// The format whose shapes the strings of `source` are kept in, as shape="auto" chooses it.
py::object chooseShapes(const py::object& source, const py::object& min) {
  const auto minCount = static_cast<std::uint32_t>(wholeNumber(min, "min", 1, 4294967295LL));
  const std::unique_ptr<Source> input = Source::of(source, ReadAs::DumpOrBinary, false);
  Dump dump = opened(*input);
  ShapeChoice choice;
  Result result;
  {
    const py::gil_scoped_release release;
    result = dump.chooseShapes(minCount, choice);
  }
  if (!result.ok()) raiseFor(result, *input);
  py::tuple shapes(choice.shapes.size());
  for (std::size_t k = 0; k < choice.shapes.size(); ++k) shapes[k] = shapeName(choice.shapes[k]);
  return py::reinterpret_borrow<py::object>(types().choice)(
      choice.format.empty() ? py::object(py::none()) : py::object(py::str(choice.format)), shapes,
      choice.why());
}

bool check(const py::object& path) {
  const std::unique_ptr<Source> input = Source::of(path, ReadAs::Dump, true);
  Dump dump = opened(*input);
  Result result;
  {
    const py::gil_scoped_release release;
    result = dump.check();
  }
  if (result.outcome == Outcome::Differs) return false;
  if (!result.ok()) raiseFor(result, *input);
  return true;
}

void annotate(const py::object& path) {
  const std::unique_ptr<Source> input = Source::of(path, ReadAs::Dump, true);
  Dump dump = opened(*input);
  Result result;
  {
    const py::gil_scoped_release release;
    result = dump.rewrite();
  }
  if (!result.ok()) raiseFor(result, *input);
}

PyObject* newException(const char* name, PyObject* base, const char* doc) {
  PyObject* type = PyErr_NewExceptionWithDoc(name, doc, base, nullptr);
  if (type == nullptr) throw py::error_already_set();
  return type;
}

}  // namespace
}  // namespace hexnote

PYBIND11_MODULE(hexnote, module) {
  using hexnote::types;
  module.doc() = R"(Finds the length-prefixed strings in binary data, exactly, and writes the
normalised listing of a text hex dump, as the hexnote command does.

What an argument means is told by its type:
  bytes, bytearray, memoryview, mmap, array, numpy arrays (the buffer protocol)
                                binary data: the bytes themselves, as they lie in memory
  str                           the text of a hex dump, in any layout the command reads (one
                                line that names a file is refused: pass a pathlib.Path)
  os.PathLike (pathlib.Path)    a file, read as the command line reads it: a text hex dump in
                                any layout it reads, or, when its first 64 KiB hold a NUL byte,
                                binary data

    >>> import hexnote
    >>> [s.text for s in hexnote.strings(b"\x05\x00hello\x03\x00\x00\x00a\x00b\x00c\x00", min=1)]
    ['hello', 'abc']
    >>> print(hexnote.listing("05 00 68 65 6c 6c 6f"))
    0x05, 0x00,  # String[5]: "hello"
    0x68, 0x65, 0x6c, 0x6c, 0x6f,

Errors are exceptions: OSError with the errno and the file name where the system gave one;
otherwise hexnote.Error or one of its subclasses, NotADump, LayoutError and FileChanged.)";
  module.attr("__version__") = HEXNOTE_VERSION;

  types().error = hexnote::newException(
      "hexnote.Error", PyExc_Exception,
      "A dump could not be read or written, for a reason the system did not give.");
  types().notADump = hexnote::newException(
      "hexnote.NotADump", types().error,
      "Text was expected, and binary data came: a NUL byte in the first 64 KiB.");
  types().layoutError = hexnote::newException(
      "hexnote.LayoutError", types().error,
      "A dump carries offsets but cannot be read as the bytes they show. `line` is the line that\n"
      "does not fit, from 1 (0 when no one line is at fault), and `reason` what was expected.");
  types().fileChanged = hexnote::newException(
      "hexnote.FileChanged", types().error,
      "Another program changed the file while it was being read; it is left as it is now.");
  module.attr("Error") = py::handle(types().error);
  module.attr("NotADump") = py::handle(types().notADump);
  module.attr("LayoutError") = py::handle(types().layoutError);
  module.attr("FileChanged") = py::handle(types().fileChanged);

  py::object fields =
      py::module_::import("collections")
          .attr("namedtuple")("String", py::make_tuple("offset", "shape", "count", "text"));
  fields.attr("__module__") = "hexnote";
  // A String is the four fields as a tuple, with its score and reasons as attributes beside them
  // (a subclass with no __slots__, so each record has room for them).
  py::dict body;
  body["__module__"] = "hexnote";
  body["__doc__"] =
      "A string found: the offset of its count among the bytes (as the dump counts them), the\n"
      "name of its shape (narrow, wide, u16be:utf8, ...), its count as stored, and its text; and,\n"
      "beside the four, `score` (0 to 100: how likely the data really keeps it) and `reasons`\n"
      "(what supports it, as \"+after a string\", and what weakens it, as \"-short\"). A String\n"
      "made by hand, or by _replace(), has a score of None and no reasons.";
  body["score"] = py::none();
  body["reasons"] = py::tuple();
  py::object record = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      "String", py::make_tuple(fields), body);
  types().string = record.release().ptr();
  for (const hexnote::Shape shape : hexnote::allShapes()) {
    types().shapeNames.push_back(py::str(shape.name()).release().ptr());
  }
  for (const std::string& reason : hexnote::reasonNames()) {
    types().reasonNames.push_back(py::str(reason).release().ptr());
  }
  types().scoreKey = py::str("score").release().ptr();
  types().reasonsKey = py::str("reasons").release().ptr();
  module.attr("String") = py::handle(types().string);
  py::object choice =
      py::module_::import("collections")
          .attr("namedtuple")("ShapeChoice", py::make_tuple("format", "shapes", "why"));
  choice.attr("__module__") = "hexnote";
  choice.attr("__doc__") =
      "The format whose shapes a dump's strings are kept in, as shape=\"auto\" chooses it: the\n"
      "preset's name (None when none was chosen), its shapes (none then), and why, in a sentence.";
  types().choice = choice.release().ptr();
  module.attr("ShapeChoice") = py::handle(types().choice);
  // The formats' presets, as names to pass for `shape`, and what each stands for.
  py::dict presets;
  for (const std::string& preset : hexnote::presetNames()) {
    py::list names;
    const std::optional<std::vector<hexnote::Shape>> shapes = hexnote::shapesNamed(preset, nullptr);
    for (const hexnote::Shape shape : *shapes) {
      names.append(py::str(shape.name()));
    }
    presets[py::str(preset)] = py::tuple(names);
  }
  module.attr("PRESETS") = presets;

  py::class_<hexnote::StringIterator>(module, "StringIterator",
                                      "The strings of a dump, found as they are asked for.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &hexnote::StringIterator::next)
      .def("close", &hexnote::StringIterator::close,
           "Stops the search; the iteration ends. Dropping the iterator does the same.")
      .def("__enter__", [](py::object self) { return self; })
      .def(
          "__exit__",
          [](hexnote::StringIterator& self, const py::object&, const py::object&,
             const py::object&) {
            self.close();
            return false;
          },
          "Stops the search, as close() does: `with hexnote.strings(...) as found:`.");

  module.def(
      "strings",
      [](const py::object& source, const py::object& min, const py::object& shape,
         const py::object& minScore) {
        return std::make_unique<hexnote::StringIterator>(
            hexnote::Source::of(source, hexnote::ReadAs::DumpOrBinary, false),
            hexnote::queryOf(min, shape, minScore));
      },
      py::arg("source"), py::kw_only(), py::arg("min") = 4,
      py::arg("shape") = py::make_tuple("narrow", "wide"), py::arg("min_score") = 0,
      R"(Yields a String for every string in `source` of at least `min` characters, in the order of
their offsets, lazily: a file of any size is read in bounded memory, and leaving the loop early
stops the work.

`source` is binary data (any object with the buffer protocol), the text of a dump (str), or a
file (os.PathLike). Used in a `with` statement, the iterator stops the search on leaving it. `shape` names the string shapes to search, as --shape does: a sequence of names
such as "narrow", "wide", "u16be:utf8" or "uleb128:utf8", a format's preset (PRESETS), or "all";
or "auto", alone, for the shapes of the format the strings are found kept in (see choose_shapes).
Each String has a `score` and its `reasons`; `min_score` (0 to 100) yields only the strings that
score at least that, as --min-score does.)");
  module.def("choose_shapes", &hexnote::chooseShapes, py::arg("source"), py::kw_only(),
             py::arg("min") = 4,
             R"(Returns the ShapeChoice of `source` (binary data, the text of a dump, or a file):
the format whose shapes its strings are kept in, as strings(source, shape="auto") chooses it from
the first 8 MiB of bytes, its shapes, and why; format None where no format's strings are found
(programs, images, compressed or random data).)");
  module.def("listing", &hexnote::listing, py::arg("source"),
             R"(Returns the listing of `source` (binary data, the text of a dump, or a file) as a
str, as `hexnote --stdout` writes it.)");
  module.def("write_listing", &hexnote::writeListing, py::arg("source"), py::arg("file"),
             R"(Writes the listing of `source` to `file`, a binary or text file object, a block at
a time, in bounded memory: the listing is made on the engine's threads while this one writes the
block before. A raw file that takes part of a block is given the rest.)");
  module.def("check", &hexnote::check, py::arg("path"),
             R"(True when the dump file at `path` (a str or an os.PathLike) is its own listing
already, False when annotate() would change it; as `hexnote --check`.)");
  module.def("annotate", &hexnote::annotate, py::arg("path"),
             R"(Rewrites the dump file at `path` (a str or an os.PathLike) in place as its listing,
as the hexnote command does: the file holds either its old content or the whole listing, keeps
its owner, mode and attributes, and is left as it is when another program changes it meanwhile
(FileChanged).)");
}
