#include "CliCommands.h"

#include <charconv>

namespace quenara {
namespace {

bool parseInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool parseCliCommand(const std::string& command, const std::vector<std::string>& rest, CliCommand& out,
                     std::string& problem) {
    out.name = command;
    if (command == "iniciar") {
        if (!rest.empty()) { problem = "iniciar no lleva argumentos"; return false; }
        return true;
    }
    if (command == "generar") {
        if (rest.empty()) { problem = "falta el formato"; return false; }
        if (!parseInt(rest[0], out.format) || out.format < 1001 || out.format > 1055) {
            problem = "formato inválido: " + rest[0];
            return false;
        }
        for (size_t i = 1; i < rest.size(); ++i) {
            const std::string& opt = rest[i];
            if ((opt == "--monto1" || opt == "--monto2") && i + 1 < rest.size()) {
                (opt == "--monto1" ? out.monto1 : out.monto2) = rest[++i];
            } else {
                problem = "opción desconocida o sin valor: " + opt;
                return false;
            }
        }
        return true;
    }
    if (command == "consolidar") {
        if (rest.size() != 2 || !parseInt(rest[0], out.firstMonth) || !parseInt(rest[1], out.lastMonth) ||
            out.firstMonth < 0 || out.firstMonth > 12 || out.lastMonth < 0 || out.lastMonth > 12) {
            problem = "consolidar lleva dos meses de 0 a 12";
            return false;
        }
        return true;
    }
    problem = "comando desconocido: " + command;
    return false;
}

int runCliCommand(const CliCommand& command, const Workspace&, Notifier&, std::ostream& err) {
    if (command.name == "iniciar") return 0;
    err << "quenara-cli: " << command.name << " no está disponible todavía\n";
    return 2;
}

}  // namespace quenara
