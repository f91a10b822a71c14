import { describe, expect, it } from 'vitest';
import { createTranslator, LANGUAGE_CODES, tables } from '.';
import { en } from './en';

const DISK_KEYS = ['disk.title', 'disk.usage', 'disk.read', 'disk.write', 'disk.speed'];
const englishKeys = Object.keys(en).sort();
// The process table's menu, details panel and accessible names.
const PROCESS_ACTION_KEYS = [
  'proc.grid.label',
  'proc.kill_bar.label',
  ...['label', 'end', 'kill', 'stop', 'continue', 'details'].map((k) => `proc.menu.${k}`),
  ...[
    'title',
    'close',
    'ended',
    'unavailable',
    'command_line',
    'executable',
    'start_time',
    'elapsed',
    'threads',
    'nice',
    'priority',
    'cgroup',
    'unit',
    'slice',
    'open_files',
    'working_directory',
  ].map((k) => `proc.details.${k}`),
];
// Empty states, accessible names, field hints and the tree view's texts, defined by every language.
const PAGE_KEYS = [
  'navbar.search.toggle',
  'proc.no_match',
  'sensors.none',
  'performance.not_reported',
  'settings.update_time_range',
  ...PROCESS_ACTION_KEYS,
  'navbar.search.syntax',
  ...['text', 'integer', 'decimal', 'size'].map((k) => `navbar.search.needs_${k}`),
  'proc.view',
  'proc.view_list',
  'proc.view_tree',
  'proc.expand_all',
  'proc.collapse_all',
  'proc.expand',
  'proc.collapse',
  'proc.subtree_total',
  'proc.subtree_processes',
  // The Apps view, its app menu and confirmation, and the graphics-card columns.
  'proc.view_apps',
  ...[
    'services',
    'other',
    'menu_label',
    'subject',
    'end_all',
    'kill_all',
    'confirm_end',
    'confirm_kill',
    'confirm_end_button',
    'confirm_kill_button',
    'cancel',
  ].map((k) => `proc.apps.${k}`),
  ...['gpu_usage', 'gpu_memory'].flatMap((k) => [
    `proc.table_value_${k}`,
    `processes_config.table_value_${k}`,
  ]),
  // The connection to another machine (quorvane --ssh).
  'connection.connecting',
  'connection.lost',
  'connection.unreachable',
  'connection.auth',
  'connection.host_key',
  'connection.host_key_changed',
  'connection.missing',
  'connection.version',
  'connection.timeout',
  'connection.retrying',
  'connection.install',
  // The graphics card view's list of the processes using the card.
  'performance.gpu_processes',
  'performance.gpu_processes_none',
  'performance.gpu_process',
  'performance.gpu_busy',
];
// The recorded history's range control, graph notes and moment panel, defined by every language.
const HISTORY_KEYS = Object.keys(en).filter((k) => k.startsWith('history.'));

describe('language tables', () => {
  it('English has the 148 keys of the fixed table, those of the page itself, the history texts, and no `minutes`', () => {
    expect(HISTORY_KEYS).toHaveLength(26);
    expect(englishKeys).toHaveLength(148 + PAGE_KEYS.length + HISTORY_KEYS.length);
    expect(englishKeys).toEqual(expect.arrayContaining(PAGE_KEYS));
    expect(englishKeys).not.toContain('minutes');
  });

  it.each(LANGUAGE_CODES.filter((c) => c !== 'en'))(
    '%s has the key set of its language',
    (code) => {
      const keys = Object.keys(tables[code]).sort();
      const expected = ['de', 'pl'].includes(code)
        ? englishKeys.filter((k) => !DISK_KEYS.includes(k))
        : englishKeys;
      expect(keys).toEqual(expected);
      expect(keys).toHaveLength(
        (['de', 'pl'].includes(code) ? 143 : 148) + PAGE_KEYS.length + HISTORY_KEYS.length,
      );
      for (const key of keys) expect(tables[code][key], key).not.toBe('');
    },
  );
});

// Rows fixed for every language: navbar.processes, navbar.search.placeholder, proc.kill_process,
// sidebar.no_gpu_detected, network.bytes_per_sec, disk.title (null: not defined).
describe('fixed texts', () => {
  it.each([
    ['en', 'Processes', 'Search...', 'Kill Process', 'No Gpu Detected', '/s', 'Disk'],
    ['fr', 'Processus', 'Rechercher...', 'Tuer le processus', 'Pas de GPU détecté', '/s', 'Disque'],
    ['de', 'Prozesse', 'Suche...', 'Prozess sofort beenden', 'Keine GPU erkannt', '/s', null],
    ['uk', 'Процеси', 'Пошук...', 'Вбити процес', 'GPU не виявлено', '/c', 'Диск'],
    ['es', 'Procesos', 'Buscar...', 'Matar proceso', 'No se Detectó GPU', '/s', 'Disco'],
    ['pl', 'Procesy', 'Szukaj...', 'Zabij Proces', 'Brak Wykrytego GPU', '/s', null],
    [
      'ar',
      'العمليات',
      'بحث...',
      'قتل العملية',
      'لم يتم اكتشاف وحدة معالجة الرسوميات',
      '/ث',
      'القرص',
    ],
    ['ru', 'Процессы', 'Поиск...', 'Убить процесс', 'GPU не обнаружен', '/с', 'Диск'],
  ])('%s', (code, ...texts) => {
    const keys = [
      'navbar.processes',
      'navbar.search.placeholder',
      'proc.kill_process',
      'sidebar.no_gpu_detected',
      'network.bytes_per_sec',
      'disk.title',
    ];
    const table = tables[code as keyof typeof tables];
    expect(keys.map((k) => table[k] ?? null)).toEqual(texts);
  });

  it('German and Polish name the pages as the page expects', () => {
    const nav = ['navbar.processes', 'navbar.performance', 'navbar.sensors', 'navbar.disks'];
    expect(nav.map((k) => tables.de[k])).toEqual([
      'Prozesse',
      'Leistung',
      'Sensoren',
      'Festplatten',
    ]);
    expect(nav.map((k) => tables.pl[k])).toEqual(['Procesy', 'Wydajność', 'Czujniki', 'Dyski']);
  });
});

// A text left in English is a forgotten translation, unless the language really uses the word.
const BORROWED: Record<string, string[]> = {
  fr: [
    'PID',
    'PPID',
    'GPU',
    'Total',
    'Active',
    'Socket',
    'Interface',
    'Wi-Fi',
    'Ethernet',
    '/s',
    '15 minutes',
  ],
  // systemd's slices and units keep their English names in German and Spanish use.
  de: [
    'PID',
    'PPID',
    'Name',
    'CPU',
    'GPU',
    'RAM',
    'Threads',
    'Details',
    'Slice',
    'Unit',
    'Wi-Fi',
    'Ethernet',
    '/s',
  ],
  es: ['PID', 'PPID', 'CPU', 'GPU', 'RAM', 'Total', 'Slice', 'Wi-Fi', 'Ethernet', '/s'],
  pl: ['PID', 'PPID', 'Model', 'GPU', 'RAM', 'Wi-Fi', 'Ethernet', '/s'],
  uk: ['PID', 'PPID', 'GPU', 'Wi-Fi', 'Ethernet'],
  ru: ['PID', 'PPID', 'GPU', 'Wi-Fi', 'Ethernet'],
  ar: [],
};

describe('translations', () => {
  it.each(Object.keys(BORROWED))('%s leaves no English text but the words it borrows', (code) => {
    const table = tables[code as keyof typeof tables];
    const english = Object.entries(table)
      .filter(
        ([key, text]) => text.toLowerCase() === (en as Record<string, string>)[key].toLowerCase(),
      )
      .map(([, text]) => text);
    expect([...new Set(english)].filter((t) => !BORROWED[code].includes(t))).toEqual([]);
  });

  it('Arabic has no Latin letters and Ukrainian and Russian only in borrowed names', () => {
    // The search box's hint and its reasons quote the query words, the same in every language;
    // a {{value}} slot's name is no text.
    const texts = (code: 'ar' | 'uk' | 'ru') =>
      Object.entries(tables[code])
        .filter(
          ([key]) => !key.startsWith('navbar.search.needs_') && key !== 'navbar.search.syntax',
        )
        .map(([, text]) => text.replace(/\{\{\w+\}\}/g, ''));
    expect(texts('ar').filter((t) => /[A-Za-z]/.test(t))).toEqual([]);
    const latinWords = (code: 'uk' | 'ru') =>
      [...new Set(texts(code).flatMap((t) => t.match(/[A-Za-z-]+/g) ?? []))].sort();
    // Ukrainian's "/c" is written with a Latin c, as the Ukrainian table has always shown it.
    // SSH, ssh and quorvane-call are the names of a protocol and of programs to run.
    const names = ['SSH', 'quorvane-call', 'ssh'];
    expect(latinWords('uk')).toEqual(
      ['Ethernet', 'GPU', 'PID', 'PPID', 'Wi-Fi', 'c', ...names].sort(),
    );
    expect(latinWords('ru')).toEqual(['Ethernet', 'GPU', 'PID', 'PPID', 'Wi-Fi', ...names].sort());
  });
});

describe('reviewed texts', () => {
  it.each([
    ['de', 'network.usage', 'Datenvolumen'],
    ['de', 'performance.speed', 'Taktfrequenz'],
    ['pl', 'processes_config.update_time', 'Interwał odświeżania'],
    ['pl', 'performance_config.update_time', 'Interwał odświeżania'],
    ['pl', 'sensors_config.update_time', 'Interwał odświeżania'],
    ['pl', 'disks_config.update_time', 'Interwał odświeżania'],
    ['ar', 'performance.swap_cache', 'ذاكرة التخزين المؤقت للتبديل'],
    ['de', 'proc.details.elapsed', 'Laufzeit'],
    ['pl', 'proc.details.elapsed', 'Czas działania'],
    ['es', 'proc.details.elapsed', 'Tiempo en ejecución'],
    ['ru', 'proc.details.elapsed', 'Время работы'],
    ['uk', 'proc.details.elapsed', 'Час роботи'],
    ['de', 'proc.details.slice', 'Slice'],
    ['de', 'proc.details.unit', 'Unit'],
    ['es', 'proc.details.slice', 'Slice'],
    ['de', 'proc.menu.details', 'Details'],
    ['de', 'connection.connecting', 'Verbindung wird hergestellt…'],
    ['de', 'history.min', 'Min.'],
    ['de', 'history.max', 'Max.'],
    ['pl', 'proc.menu.label', 'Działania na procesie'],
    ['pl', 'history.disk_read', 'Odczyt z dysku'],
    ['pl', 'history.disk_write', 'Zapis na dysk'],
    ['ru', 'history.disk_read', 'Чтение с диска'],
    ['uk', 'history.disk_read', 'Читання з диска'],
    ['ar', 'proc.details.threads', 'مسارات التنفيذ'],
    [
      'fr',
      'connection.version',
      'Le quorvane-call de l’hôte utilise une autre version du protocole. Installez la même version sur les deux machines.',
    ],
    [
      'de',
      'connection.version',
      'Das quorvane-call auf dem Rechner verwendet eine andere Protokollversion. Installieren Sie auf beiden Rechnern dieselbe Version.',
    ],
    [
      'es',
      'connection.version',
      'El quorvane-call del equipo usa otra versión del protocolo. Instale la misma versión en ambas máquinas.',
    ],
    ['es', 'history.not_recorded', 'Este dispositivo aún no tiene historial registrado.'],
    ['es', 'history.nothing', 'No se registró nada en este intervalo.'],
    ['es', 'history.no_processes', 'No se registraron procesos en este momento.'],
    [
      'fr',
      'history.hint',
      'Placez le pointeur sur le graphique pour lire un instant ; cliquez pour voir les processus les plus actifs à ce moment.',
    ],
    ['uk', 'connection.connecting', 'Зʼєднання…'],
    [
      'uk',
      'connection.host_key',
      'Ключу хоста немає довіри. Підʼєднайтеся один раз через ssh у терміналі, щоб перевірити його.',
    ],
  ] as const)('%s %s reads %s', (code, key, text) => {
    expect(tables[code][key]).toBe(text);
  });
});

describe('lookup', () => {
  it('gives the language text, else English, else the key', async () => {
    const t = (await createTranslator('de')).t;
    expect(t('navbar.processes')).toBe('Prozesse');
    expect(t('disk.usage')).toBe('Usage');
    expect(t('minutes')).toBe('minutes');
  });

  it('falls back to English for a code without a table', async () => {
    const t = (await createTranslator('it')).t;
    expect(t('navbar.search.placeholder')).toBe('Search...');
  });

  it('switches language at once and does not escape inserted values', async () => {
    const i18n = await createTranslator('en');
    await i18n.changeLanguage('de');
    expect(i18n.t('navbar.performance')).toBe('Leistung');
    expect(i18n.t('<b>&{{v}}', { v: '<i>' })).toBe('<b>&<i>');
  });
});
