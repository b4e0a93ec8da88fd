/*
 * Turns the errno of a failed file operation into a numbered disk error and its fixed message
 * text. The number is the index into the table, so the order of the texts must not change.
 */
#include "model/disk_error_codes.h"

#include <cerrno>

namespace pisko {

// The backslash in entry 5 keeps two question marks and the quote from being read as a trigraph.
const std::array<std::string_view, 16> disk_error_texts = {
    "Zastita pisanja !!!",  "'Unknown unit #@?!'",  "Drive nije spreman!", "Nepoznata naredba!!",
    "'Data error (CRC)!'",  "'Bad request !#@?\?'",  "   'Seek error !'  ", " Unknown media type",
    "'Sector not found!'",  "printer out of paper", "   'Write fault!'  ", "   'Read fault !'  ",
    "'General failure! '",  "    'Reserved !'   ",  "    'Reserved !'   ", "Invalid disk change",
};

// Returns -1 for success and for errors that are no drive fault, such as a missing file. EIO while
// reading gives 11, otherwise 10.
int disk_error_code(int error, DiskOperation op) {
    switch (error) {
        case 0:
        case ENOENT:
        case EACCES:
        case EPERM:
        case EISDIR:
        case ENOTDIR:
        case ENAMETOOLONG:
        case EEXIST:
        case ELOOP:
        case EINVAL:
            return -1;
        case EROFS:
            return 0;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return 2;
        case EIO:
            return op == DiskOperation::read ? 11 : 10;
        case ENOSPC:
        case EDQUOT:
            return op == DiskOperation::write ? 10 : 12;
        default:
            return 12;
    }
}

// The device flag wins over error. A code of -1 falls back to entry 12, the general failure.
std::string_view disk_error_text(const FileResult& r, DiskOperation op) {
    if (r.device) return kDeviceErrorText;
    int code = disk_error_code(r.error, op);
    return code >= 0 && code < 16 ? disk_error_texts[static_cast<std::size_t>(code)] : disk_error_texts[12];
}

}  // namespace pisko
