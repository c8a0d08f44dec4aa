#pragma once
// The fresh names this account gave a heat's header journals where every name the heat gives them was taken
// (by other accounts' files, say). No step finds such a name from the heat, so it is noted, durably and before
// any journal has it, in the account's own data folder, where no other account can take or change it: every
// step of the account on the heat looks under the names noted for it too, and so ends what the account left
// there, without listing the heat's folder. A journal under a name the heat gives is never noted, so the
// note costs a step nothing but the look whether one is there.
#include <cstdint>
#include <string>
#include <vector>

namespace Journal_name_note {

// Notes that a journal of the heat at `heat` (a Heat_Path), of the heat's number `number`, may get the fresh
// name `journal`, durably: "" once it is noted, else why it cannot be.
std::string Note(const std::string& heat, uint64_t number, const std::string& journal);
// The fresh names noted for the heat's journals of that number.
std::vector<std::string> Noted(const std::string& heat, uint64_t number);
// Forgets the heat's noted names once none of them names a file. Only while the heat's header is held, so that
// no rewrite of it is between noting a name and giving it.
void Forget_Gone(const std::string& heat);

}  // namespace Journal_name_note
