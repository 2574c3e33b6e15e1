// Numbers shown to the user, in the table's locale: counts with the locale's
// grouping ("12,000", "12 000", "12.000") and sizes in bytes as the model
// server counts them (1 GB = 10^9 bytes).

const formats = new Map<string, Intl.NumberFormat>();

function format(locale: string, options: Intl.NumberFormatOptions): Intl.NumberFormat {
  const key = `${locale}|${JSON.stringify(options)}`;
  let found = formats.get(key);
  if (found === undefined) {
    found = new Intl.NumberFormat(locale, options);
    formats.set(key, found);
  }
  return found;
}

/** A whole count with the locale's grouping. */
export function groupedCount(locale: string, count: number): string {
  return format(locale, { maximumFractionDigits: 0 }).format(count);
}

/** A size in bytes: gigabytes with one decimal from 1 GB, else whole megabytes. */
export function formatBytes(locale: string, bytes: number): string {
  if (bytes >= 1e9) {
    return format(locale, { style: 'unit', unit: 'gigabyte', maximumFractionDigits: 1, minimumFractionDigits: 1 }).format(bytes / 1e9);
  }
  return format(locale, { style: 'unit', unit: 'megabyte', maximumFractionDigits: 0 }).format(Math.max(1, Math.round(bytes / 1e6)));
}

/** A file's size in bytes: kilobytes below 1 MB, megabytes with one decimal below 1 GB, else gigabytes. */
export function formatFileSize(locale: string, bytes: number): string {
  if (bytes < 1e6) {
    return format(locale, { style: 'unit', unit: 'kilobyte', maximumFractionDigits: 0 }).format(Math.max(1, Math.round(bytes / 1e3)));
  }
  const [unit, size] = bytes < 1e9 ? (['megabyte', bytes / 1e6] as const) : (['gigabyte', bytes / 1e9] as const);
  return format(locale, { style: 'unit', unit, maximumFractionDigits: 1 }).format(size);
}
