/*
 * Renders an Art through an ArtOutput built by the caller over a TextWriter, into a scratch file,
 * and returns the file's exact bytes. Start takes the size, each row is handed over in turn, then
 * Finish runs and the writer closes.
 */
#include "tests/cli/written_art.h"

#include "tests/support/test_files.h"

namespace tonquil::test {

std::string WrittenArt(const Art& art, LineEnd lineEnd,
                       const std::function<std::unique_ptr<ArtOutput>(TextWriter&)>& makeOutput) {
  ScratchDir dir;
  const std::string path = dir.Path("art");
  TextWriter writer(path);
  writer.SetLineEnd(lineEnd);
  const auto output = makeOutput(writer);
  // Width comes from the first pixel row and is passed for every row. An art with no rows gives 0
  // by 0.
  const auto width = static_cast<std::int64_t>(art.pixels.empty() ? 0 : art.pixels[0].size());
  output->Start({width, static_cast<std::int64_t>(art.pixels.size())});
  for (std::size_t y = 0; y < art.pixels.size(); ++y) {
    output->Row(art.codes[y].data(), art.pixels[y].data(), width);
  }
  // Finish comes before Close, so whatever Finish writes still reaches the file before the writer
  // flushes and closes.
  output->Finish();
  writer.Close();
  return ReadFile(path);
}

}  // namespace tonquil::test
