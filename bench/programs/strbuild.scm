;; strbuild: strings built from numbers with string-append, then cut into
;; fixed-width fields with substring and parsed back.
(define iterations 20)

(define (build n)
  (let loop ((i 0) (s ""))
    (if (= i n)
        s
        (loop (+ i 1) (string-append s (number->string (+ 10000 i)))))))

(define (parse s)
  (let loop ((i 0) (acc 0))
    (if (>= i (string-length s))
        acc
        (loop (+ i 5) (+ acc (string->number (substring s i (+ i 5))))))))

(define (tags s)
  (let loop ((i 0) (acc 0))
    (if (>= i (string-length s))
        acc
        (loop (+ i 5)
              (if (eq? (string->symbol (substring s (+ i 3) (+ i 5))) 'x99)
                  (+ acc 1)
                  (+ acc (string-length (symbol->string 'x99))))))))

(define (run)
  (let ((s (build 200)))
    (+ (parse s) (tags s) (string-length s))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
