#pragma once
// The batch program: the window program's work without a window.
//   quenara-cli EMPRESA iniciar
//   quenara-cli EMPRESA generar FORMATO|todos [--monto1 VALOR] [--monto2 VALOR]
//   quenara-cli EMPRESA generar FORMATO --ag 2025 [--umbral UVT]
//   quenara-cli EMPRESA consolidar MES_INICIAL MES_FINAL
//   quenara-cli EMPRESA validar FORMATO|todos
//   quenara-cli EMPRESA parametrizar [--deducible PAG|DED]
//   quenara-cli EMPRESA exportar FORMATO|todos --ag 2025 [--reemplazo [--reemplaza N]]
//   (any command) --ag AAAA: the formats of that tax year
//   quenara-cli --version | --help
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Startup.h"  // installedTemplateFolder(), what the program passes

namespace quenara {

// Exit status: 0 done, 1 stopped at a message, 2 usage error, 3 I/O or data error.
// `installedTemplates`: where start-up takes a template the launch folder lacks.
int runCli(const std::vector<std::string>& args, const std::filesystem::path& launchFolder, std::ostream& out,
           std::ostream& err, const std::filesystem::path& installedTemplates = {});

extern const char* const kCliUsage;

}  // namespace quenara
