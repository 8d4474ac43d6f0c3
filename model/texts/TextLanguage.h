// Which translation the texts are built in. The user may switch language at
// any time; every table of translated texts is built anew, at its next use,
// after a change of the installed translations, so that nothing shown or
// logged from then on is in the old language. Texts built before stay valid
// (callers may hold them) in the language they were built in.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace Marevane::TextLanguage {

// Counts the changes of the installed translations seen so far. The first
// call on the application's thread starts watching for them.
unsigned Generation();

// One instance of a table per language generation, each built at its first
// use in that generation; older ones are kept for the texts handed out.
template <typename Table> class CPerLanguage {
  public:
    const Table& Get()
    {
        const unsigned generation = Generation();
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_tables.empty() || m_generation != generation) {
            m_tables.push_back(std::make_unique<const Table>());
            m_generation = generation;
        }
        return *m_tables.back();
    }

  private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<const Table>> m_tables;
    unsigned m_generation = 0;
};

} // namespace Marevane::TextLanguage
