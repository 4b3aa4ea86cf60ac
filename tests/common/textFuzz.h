/* Seeded fuzzing of text readers, on top of tests/common/fuzz.h.
 *
 * Text readers react to a few characters and words (digits, signs, quotes, braces, names), which
 * random bytes rarely spell. Besides the byte mutations of fuzz.h, inputs here are built from
 * pieces the reader under test knows, strung together at random, and spliced into valid forms.
 * A text ends at its first NUL, as every C-string reader sees it.
 */
#pragma once

#include <string>
#include <vector>

#include "tests/common/fuzz.h"

namespace fuzz {

inline std::string Text(const Bytes & bytes) {
  std::string text(bytes.begin(), bytes.end());
  return text.substr(0, text.find('\0'));
}

inline Bytes BytesOf(const std::string & text) { return Bytes(text.begin(), text.end()); }

/* Up to `maxPieces` pieces of `pieces` one after another. */
inline std::string RandomText(Rng & rng, const std::vector<std::string> & pieces, size_t maxPieces = 12) {
  std::string text;
  const size_t count = (size_t)rng.Below(maxPieces + 1);
  for (size_t i = 0; i < count && !pieces.empty(); i++) text += pieces[rng.Below(pieces.size())];
  return text;
}

/* One text input: a valid form of `corpus` mutated byte-wise (fuzz::Input, which also gives random
   bytes), a valid form with pieces spliced in or cut out, or pieces alone. */
inline std::string TextInput(Rng & rng, const std::vector<std::string> & corpus,
                             const std::vector<std::string> & pieces, size_t maxRandom = 64) {
  switch (rng.Below(4)) {
  case 0: return RandomText(rng, pieces);
  case 1:
    if (!corpus.empty()) {
      std::string text = corpus[rng.Below(corpus.size())];
      const int edits = 1 + (int)rng.Below(4);
      for (int e = 0; e < edits; e++) {
        const size_t at = (size_t)rng.Below(text.size() + 1);
        if (rng.OneIn(3))
          text.erase(at, (size_t)rng.Below(text.size() - at + 1));
        else
          text.insert(at, RandomText(rng, pieces, 3));
      }
      return text;
    }
    return RandomText(rng, pieces);
  default: {
    std::vector<Bytes> forms;
    forms.reserve(corpus.size());
    for (const std::string & form : corpus) forms.push_back(BytesOf(form));
    return Text(Input(rng, forms, maxRandom));
  }
  }
}

}  // namespace fuzz
