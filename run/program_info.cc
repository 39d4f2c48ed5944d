/*
 * Builds the texts that a program prints about itself in place of a run. InfoText is the way in:
 * it lets InfoRequestOf judge the only argument and returns HelpText or VersionText, or nothing
 * when the run should go on. Names, Allfix versions and tag come from the BuildConfig, so one code
 * serves the four programs.
 */
#include "run/program_info.h"

#include "run/more_help.h"
#include "run/version.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// "DOS" or "OS/2".
std::string TagWord(ProgramTag tag) {
  // Blanks at the tag's end are dropped, as VersionText puts " program" right behind the word.
  std::string word(TagText(tag));
  while (!word.empty() && word.back() == ' ') word.pop_back();
  return word;
}

}  // namespace

std::optional<InfoRequest> InfoRequestOf(std::string_view argument) {
  // Compared in capitals and as a whole word, so "--Help" matches but "-hx" or "--help " with a
  // blank does not.
  const std::string word = UpperCopy(std::string(argument));
  if (word == "--HELP" || word == "-H" || word == "-?" || word == "/?") return InfoRequest::Help;
  if (word == "--VERSION") return InfoRequest::Version;
  return std::nullopt;
}

std::optional<std::string> InfoText(const BuildConfig& build, const std::vector<std::string>& arguments) {
  // Tested before the word is looked at: "--help -G1" gives nothing here, and the run goes on.
  if (arguments.size() != 1) return std::nullopt;
  const std::optional<InfoRequest> request = InfoRequestOf(arguments[0]);
  if (!request) return std::nullopt;
  return *request == InfoRequest::Help ? HelpText(build) : VersionText(build);
}

std::string HelpText(const BuildConfig& build) {
  const std::string name(ProgramName(build));
  // The program for the other Allfix generation under the same tag: welkor5 names welkor, and
  // welkor2 names welkor52.
  const std::string other(ProgramName(OtherGeneration(build)));
  // The second line's indent follows the name: "Usage: " takes 7 columns and the blank after the
  // name one, so for welkor5 15 blanks put [--strict] right under -G<group>.
  return "Usage: " + name + " -G<group> -D<days> [-A<Allfix path>] [-S<statistics path>] [-N]\n" +
         std::string(8 + name.size(), ' ') + "[--strict]\n" +
         "       " + name + " " + std::string(InfoForms()) + "\n"
         "\n"
         "Writes a report of the files that Allfix received in the last <days> days\n"
         "in the file echo areas of group <group>: F<group>.TXT, the group as seven\n"
         "digits (F0000005.TXT); with -N also N<group>.TXT, files and bytes per\n"
         "sending node. Reports are text in code page 437 with CR LF line ends.\n"
         "\n"
         "  -G<group>  the Allfix group\n"
         "  -D<days>   how many days back from today (0: today only)\n"
         "  -A<path>   Allfix's directory (default: the environment variable AF)\n"
         "  -S<path>   where the reports go (default: the current directory)\n"
         "  -N         also the node report\n" +
         std::string(StrictAndExitText()) +
         "\n"
         "This program reads the files of " +
         std::string(AllfixVersionsText(build.generation)) + ";\nfor " +
         std::string(AllfixVersionsText(OtherGeneration(build).generation)) + " use " + other + ".\n" +
         std::string(MoreHelpLine());
}

std::string VersionText(const BuildConfig& build) { return VersionText(build, kWelkorVersion, kWelkorVersionNote); }

// Takes version and note as arguments, which lets the tests check a release and a build between
// releases whatever this build is.
std::string VersionText(const BuildConfig& build, std::string_view version, std::string_view note) {
  // The version stays last on the first line, behind the last blank; anything more about the build
  // goes on the next line.
  std::string text = std::string(ProgramName(build)) + " (Welkor) " + std::string(version) + "\n";
  if (!note.empty()) text += "A build between releases: " + std::string(note) + "\n";
  return text + TagWord(build.tag) + " program, for " + std::string(AllfixVersionsText(build.generation)) + "\n" +
         std::string(kWelkorCopyright) + "\n" +
         "License MIT: <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace welkor
