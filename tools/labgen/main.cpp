// linkwright-labgen: writes a generated lab into a folder, prints a tour of a lab, or finds the
// demo lab.
#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>

#include "platform/lab/generator/DemoLab.h"
#include "platform/lab/generator/LabGenerator.h"
#include "platform/lab/generator/LabTour.h"

int main(int argc, char** argv) {
  CLI::App app{"Generates simulated Windows networks (labs) and describes them."};
  app.require_subcommand(1);

  lw::labgen::LabSettings settings;
  std::string domains;
  std::string folder;
  CLI::App* generate = app.add_subcommand("generate", "Write a new lab into an empty folder");
  generate->add_option("--machines", settings.machines, "Number of machines")->required();
  generate->add_option("--seed", settings.seed, "Seed: the same seed and size give the same lab")
      ->required();
  generate
      ->add_option("--time-scale", settings.timeScale,
                   "Multiplier of round-trip times (0 = instant, 1 = real time)")
      ->capture_default_str();
  generate->add_option("--mean-rtt-ms", settings.meanRttMs, "Mean round-trip time")
      ->capture_default_str();
  generate->add_option("--offline", settings.offlineFraction, "Fraction of machines that are off")
      ->capture_default_str();
  generate
      ->add_option("--locked-down", settings.lockedDownFraction,
                   "Fraction of domain members where the identity is no administrator")
      ->capture_default_str();
  generate->add_option("--domains", domains,
                       "Comma-separated domain names, the first holding the administrator's PC");
  generate->add_option("--name", settings.name, "Title of the lab");
  generate->add_option("DIR", folder, "Folder to write the lab into")->required();

  std::string tourFolder;
  CLI::App* tour = app.add_subcommand("tour", "Describe a lab");
  tour->add_option("DIR", tourFolder, "The lab's folder")->required();

  CLI::App* demo = app.add_subcommand(
      "demo", "Print the demo lab's folder, generating the lab first when it is missing");

  CLI11_PARSE(app, argc, argv);
  try {
    if (*generate) {
      for (std::size_t start = 0; start < domains.size();) {
        const std::size_t comma = std::min(domains.find(',', start), domains.size());
        if (comma > start) settings.domainNames.push_back(domains.substr(start, comma - start));
        start = comma + 1;
      }
      const auto began = std::chrono::steady_clock::now();
      lw::labgen::GenerateLab(settings, folder);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
      std::cout << "Generated a lab of " << settings.machines << " machines (seed " << settings.seed
                << ") in " << folder << " in " << took.count() << " s\n";
    } else if (*demo) {
      std::cout << lw::labgen::EnsureDemoLab().string() << "\n";
    } else {
      std::cout << lw::labgen::DescribeLab(tourFolder);
    }
  } catch (const std::exception& error) {
    std::cerr << "linkwright-labgen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
