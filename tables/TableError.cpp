/*
 * Turns an errno value into a short Spanish clause, with no capital or full stop, so it can follow
 * a colon in a longer message.
 */
#include "TableError.h"

#include <cerrno>
#include <cstring>

namespace quenara {

std::string systemReason(int err) {
    switch (err) {
        case ENOENT: return "no existe";
        case EACCES:
        case EPERM: return "no hay permiso";
        case ENOSPC: return "no queda espacio en el disco";
#ifdef EDQUOT
        // Not every platform defines this code, so without the guard the switch would not compile
        // there.
        case EDQUOT: return "se agotó la cuota de disco";
#endif
        case EROFS: return "el disco es de sólo lectura";
        case EISDIR: return "es una carpeta";
        case ENOTDIR: return "una parte de la ruta no es una carpeta";
        case EEXIST: return "ya existe";
        case EBUSY: return "está en uso";
        case EIO: return "falló la lectura o escritura del disco";
        case ENAMETOOLONG: return "el nombre es demasiado largo";
        // The process's own limit and the whole system's share one wording.
        case EMFILE:
        case ENFILE: return "hay demasiados archivos abiertos";
        case ENOMEM: return "no hay memoria suficiente";
        case ENOTEMPTY: return "la carpeta no está vacía";
        case EXDEV: return "está en otro disco";
        // Copied into the returned string at once, since strerror may reuse its buffer on a later
        // call.
        default: return std::strerror(err);
    }
}

}  // namespace quenara
