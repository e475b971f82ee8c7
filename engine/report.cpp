/*
 * Keeps a text report in one member stream: opening starts it with a header, then each
 * write_report_file call appends a record of the network's current labels, counters and energy.
 */
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "engine/variable.h"
#include "engine/vorix.h"

// The file is created with 0664 before the umask (an ofstream alone would use 0666).
// A file that cannot be opened leaves everything as it was and returns 0.
int VORIX::open_report_file(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0664);
    if (fd < 0) return 0;
    ::close(fd);
    // Reopening by path keeps the mode set at creation.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file) return 0;

    // Move assignment closes any report still open.
    report = std::move(file);
    report_open = 1;
    report << "VORIX v1.0 Report File: " << path << '\n';
    if (report_footer_hook) report_footer_hook(("Report File: " + std::string(path)).c_str());
    return 1;
}

void VORIX::close_report_file() {
    if (report_open) report.close();
    if (report_footer_hook) report_footer_hook("");
}

void VORIX::write_report_file() {
    const int violated = network_violated();
    report << "------------------------";
    report << (violated >= 1 ? "\nPartial Solution: " : "\nSolution: ");
    for (unsigned i = 0; i < num_variables; ++i)
        report << variables[i]->value << ' ';
    report << "\n\n\n";
    report << "Number of Convergence Cycles: " << cycles << '\n';
    report << "\nNumber of Local Minima: " << local_minima << "\n\n";
    report << "Number of Flips: " << flips << '\n';
    // Under Model::Evolutionary this also counts violated evolved nodes, which violated leaves
    // out; a node in state 3 with weight -2 adds 4.
    report << "\nEnergy: " << network_energy() << "\n\n";
    report << "\nConstraint Violations: " << violated << "\n\n\n";
    // Makes the record readable while the stream stays open.
    report.flush();
}
