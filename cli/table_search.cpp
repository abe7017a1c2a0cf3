/*
 * Lists the places a gray table is looked for, returns the first one that exists, and words the
 * message for when none does; all three functions share one order of places.
 */
#include "cli/table_search.h"

#include <filesystem>

#include "convert/gray_table.h"
#include "platform/environment.h"
#include "platform/file_exists.h"
#include "platform/program_path.h"

namespace tonquil {
namespace {

// Spelled with the system's own separators, as a user would type it.
std::string Joined(const std::string& folder, const std::string& relative) {
  // The bytes pass through u8string, so the path is read as UTF-8; lexically_normal drops pieces
  // such as "./", and make_preferred sets the system's separator.
  const std::filesystem::path joined =
      std::filesystem::path(std::u8string(folder.begin(), folder.end())) /
      std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  const std::u8string text = joined.lexically_normal().make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::vector<std::string> TablePlaces() {
  // The working-folder name stays relative, as given.
  std::vector<std::string> places{kGrayTableFileName};
  const std::string config = UserConfigFolder();
  // Without a settings folder, that place is left out of the list.
  if (!config.empty())
    places.push_back(Joined(config, std::string("tonquil/") + kGrayTableFileName));
  const std::string program = ProgramPath();
  if (!program.empty()) {
    const std::filesystem::path folder =
        std::filesystem::path(std::u8string(program.begin(), program.end())).parent_path();
    const std::u8string text = folder.u8string();
    // Where the install rules put the example table, from where they put the program.
    places.push_back(Joined(std::string(text.begin(), text.end()), TONQUIL_TABLE_FROM_PROGRAM));
  }
  return places;
}

std::optional<std::string> FindTable() {
  for (const std::string& place : TablePlaces()) {
    if (IsExistingFile(place)) return place;
  }
  return std::nullopt;
}

std::string NoTableText() {
  const std::vector<std::string> places = TablePlaces();
  std::string text = "no gray-level table: looked for ";
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Example: three places read "A, B and C", and two read "A and B".
    if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
    text += places[i];
  }
  return text +
         "; make one with 'tonquil-cli table make --font FONT --output grayscale.txt', or copy "
         "the example table there";
}

}  // namespace tonquil
