// Finds the strings of one shape other than the paired ones, from the start of the dump: at each
// byte a count, then as many characters as it says. A string is taken where its count is at least
// 1, its characters fit in the dump and every one is acceptable (see char_classes.h), its count is
// stored in its shortest form (a varint), and its characters end where the run of acceptable
// characters ends; the search then goes on after it, so that no string is ever taken inside a
// longer one of the same shape.
//
// Like the paired walk, it streams through a DumpWindow, checks the characters of a long candidate
// by reading ahead of the window, and runs in time linear in the size of the dump, whatever the
// data: 64 positions at a time, most of them ruled out by the window's bits at once.
#ifndef HEXNOTE_CORE_FINDER_SHAPE_FINDER_H_
#define HEXNOTE_CORE_FINDER_SHAPE_FINDER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dump/dump_window.h"
#include "core/finder/string_finder.h"
#include "core/finder/string_shape.h"

namespace hexnote {

// The searches of any number of such shapes, each on its own but walking the window in step, so
// that what they share is worked out once.
class ShapeFinder {
 public:
  // REQUIRES: none of the shapes is paired, and the window keeps classesFor(shapes)
  ShapeFinder(DumpWindow& window, const std::vector<const StringShape*>& shapes,
              std::uint64_t reach = StringFinder::kDefaultReach);
  ShapeFinder(const ShapeFinder&) = delete;
  ShapeFinder& operator=(const ShapeFinder&) = delete;
  ~ShapeFinder();

  // How many bytes before a position it has yet to decide a search may read: whether a string
  // sits inside running text is told from the units that hold its count and three before them.
  static constexpr std::uint64_t kLooksBack = 7;

  // The byte classes the window must keep for the shapes' searches.
  static ByteClasses classesFor(const std::vector<const StringShape*>& shapes);

  // Searches on as far as the loaded bytes allow. Returns where the search stands: no string it
  // finds later starts before it; the end of the dump once done().
  std::uint64_t walk();
  bool done() const;

  // Hands over the strings found since the last call, one shape's after another, each shape's in
  // the order of their offsets, and those `keep` keeps; the end of each shape's strings in `into`
  // goes to `ends`.
  template <typename Keep>
  void takeFound(std::vector<FoundString>& into, std::vector<std::size_t>& ends, Keep keep) {
    for (std::vector<FoundString>* found : found_) {
      for (const FoundString& string : *found) {
        if (keep(string)) into.push_back(string);
      }
      found->clear();
      ends.push_back(into.size());
    }
  }

 private:
  struct Search;
  struct Searches;
  std::unique_ptr<Searches> searches_;
  std::vector<std::vector<FoundString>*> found_;  // what each search has found
};

}  // namespace hexnote

#endif  // HEXNOTE_CORE_FINDER_SHAPE_FINDER_H_
